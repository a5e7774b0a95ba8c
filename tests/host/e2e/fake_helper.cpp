// A DLL that a fake module needs, kept in the module's own folder.
extern "C" __declspec(dllexport) int FakeHelperValue() { return 20; }
