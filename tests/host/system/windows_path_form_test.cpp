/*
 * Checks the classifying of Windows path names against a table in which each row holds a name, the
 * kind expected and the key expected. The one test walks the rows, classifies each name and
 * compares both results. Names that reach one file by different routes, through a drive letter, a
 * device prefix or a loopback share, must yield the same key, so that equal keys can show them to
 * be one file. No platform guard surrounds the table, so the same answers are expected wherever
 * the test is built.
 */
#include "host/system/file_identity.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using Form = WindowsPathForm;

// The rows fill these fields by position, so a new field belongs at the end, where rows that leave
// it out get a zero value.
struct Case {
    const char* path;
    Form::Kind kind;
    // In lower case, with the prefix brought to one form: \\.\C:\Clips\SRC.mp4 gives
    // c:\clips\src.mp4, and \\?\UNC\server\share becomes \\server\share. A path that names its
    // volume by device and not by drive letter keeps a key starting with \\?\.
    const char* key;  // for kFile and kStream
};

// Names as GetFullPathNameW leaves them. Wine resolves only some of these
// (\\.\Z:\ and \\?\ do; GLOBALROOT, loopback shares and streams do not), so
// the rules are held here.
const Case kCases[] = {
    {"C:\\clips\\src.mp4", Form::kFile, "c:\\clips\\src.mp4"},
    {"\\\\.\\C:\\Clips\\SRC.mp4", Form::kFile, "c:\\clips\\src.mp4"},
    {"\\\\?\\c:\\clips\\src.mp4", Form::kFile, "c:\\clips\\src.mp4"},
    {"\\??\\C:\\clips\\src.mp4", Form::kFile, "c:\\clips\\src.mp4"},
    {"\\\\.\\C:\\", Form::kFile, "c:\\"},
    {"\\\\.\\Global\\C:\\clips\\src.mp4", Form::kFile, "c:\\clips\\src.mp4"},
    {"\\\\?\\GLOBALROOT\\??\\C:\\clips\\src.mp4", Form::kFile, "c:\\clips\\src.mp4"},
    {"\\\\.\\GLOBALROOT\\DosDevices\\C:\\clips\\src.mp4", Form::kFile, "c:\\clips\\src.mp4"},
    {"\\\\?\\GLOBALROOT\\GLOBAL??\\C:\\clips\\src.mp4", Form::kFile, "c:\\clips\\src.mp4"},
    {"\\\\localhost\\C$\\clips\\src.mp4", Form::kFile, "c:\\clips\\src.mp4"},
    {"\\\\127.0.0.1\\c$\\clips\\src.mp4", Form::kFile, "c:\\clips\\src.mp4"},
    {"\\\\[::1]\\C$\\clips\\src.mp4", Form::kFile, "c:\\clips\\src.mp4"},
    {"\\\\?\\UNC\\localhost\\C$\\clips\\src.mp4", Form::kFile, "c:\\clips\\src.mp4"},
    {"\\\\?\\GLOBALROOT\\Device\\Mup\\127.0.0.1\\C$\\clips\\src.mp4", Form::kFile,
     "c:\\clips\\src.mp4"},
    {"\\\\server\\share\\Clips\\src.mp4", Form::kFile, "\\\\server\\share\\clips\\src.mp4"},
    {"\\\\?\\UNC\\server\\share\\clips\\src.mp4", Form::kFile, "\\\\server\\share\\clips\\src.mp4"},
    {"\\\\?\\GLOBALROOT\\Device\\HarddiskVolume3\\clips\\src.mp4", Form::kFile,
     "\\\\?\\harddiskvolume3\\clips\\src.mp4"},
    {"\\\\.\\HarddiskVolume3\\clips\\src.mp4", Form::kFile,
     "\\\\?\\harddiskvolume3\\clips\\src.mp4"},
    {"\\\\?\\GLOBALROOT\\Device\\Harddisk0\\Partition2\\clips\\src.mp4", Form::kFile,
     "\\\\?\\harddisk0\\partition2\\clips\\src.mp4"},
    {"\\\\?\\Volume{0b2e7c1a-0000-0000-0000-100000000000}\\clips\\src.mp4", Form::kFile,
     "\\\\?\\volume{0b2e7c1a-0000-0000-0000-100000000000}\\clips\\src.mp4"},
    // Streams: the file they belong to is the key.
    {"C:\\clips\\src.mp4::$DATA", Form::kStream, "c:\\clips\\src.mp4"},
    {"\\\\.\\C:\\clips\\src.mp4:extra", Form::kStream, "c:\\clips\\src.mp4"},
    {"\\\\localhost\\C$\\clips\\src.mp4:extra:$DATA", Form::kStream, "c:\\clips\\src.mp4"},
    // Whole volumes and disks, never opened to look at them.
    {"\\\\.\\C:", Form::kVolume, ""},
    {"\\\\?\\C:", Form::kVolume, ""},
    {"\\\\.\\PhysicalDrive0", Form::kVolume, ""},
    {"\\\\?\\Volume{0b2e7c1a-0000-0000-0000-100000000000}", Form::kVolume, ""},
    {"\\\\?\\GLOBALROOT\\Device\\HarddiskVolume3", Form::kVolume, ""},
    {"\\\\?\\GLOBALROOT\\Device\\Harddisk0\\Partition2", Form::kVolume, ""},
    // Pipes and other devices.
    {"\\\\.\\pipe\\clip", Form::kPipe, ""},
    {"\\\\?\\PIPE\\clip", Form::kPipe, ""},
    {"\\\\.\\GLOBALROOT\\Device\\NamedPipe\\clip", Form::kPipe, ""},
    {"\\\\.\\NUL", Form::kDevice, ""},
    {"\\\\.\\COM1", Form::kDevice, ""},
    {"\\\\.\\CONOUT$", Form::kDevice, ""},
    {"C:\\clips\\NUL", Form::kDevice, ""},
    {"C:\\clips\\nul.txt", Form::kDevice, ""},
    {"C:\\clips\\com1", Form::kDevice, ""},
    {"C:\\clips\\LPT\xC2\xB9.png", Form::kDevice, ""},
    {"\\\\?\\GLOBALROOT\\Device\\Null", Form::kDevice, ""},
    {"C:\\clips\\com10.mp4", Form::kFile, "c:\\clips\\com10.mp4"},
    {"C:\\clips\\console.mp4", Form::kFile, "c:\\clips\\console.mp4"},
    // Names that do not say what they are.
    {"\\\\?\\GLOBALROOT\\Device\\Something\\clips\\src.mp4", Form::kUnknown, ""},
    {"\\\\?\\GLOBALROOT\\Sessions\\1\\src.mp4", Form::kUnknown, ""},
    {"\\\\.\\C:clips\\src.mp4", Form::kUnknown, ""},
    {"\\\\.\\Somewhere\\src.mp4", Form::kUnknown, ""},
};

TEST(WindowsPathForm, EachNameHasItsForm) {
    for (const Case& c : kCases) {
        // Both checks below carry on after a failure, and the path in the trace tells which row it
        // was.
        SCOPED_TRACE(c.path);
        const Form form = ClassifyWindowsPath(c.path);
        EXPECT_EQ(form.kind, c.kind);
        // Compared for the kinds without a key as well, so a key left on a pipe or a volume fails.
        EXPECT_EQ(form.key, c.key);
    }
}

}  // namespace
