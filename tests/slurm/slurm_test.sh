#!/usr/bin/env bash
# The Slurm array job for real: a one-node Slurm (munged, slurmctld,
# slurmd) started in a folder of its own on free ports, the array script
# submitted over 8 clips in 4 shards, its outputs compared losslessly with
# ffmpeg's lutyuv given the curve, the merged report read, and Slurm
# stopped, whatever happened.
#   slurm_test.sh GAMMAHOST MODULE SBATCH_SCRIPT
set -u
gammahost=$(realpath -- "$1") module=$(realpath -- "$2") script=$(realpath -- "$3")
work=$(mktemp -d)
pids=()
stop() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null; done
  # The daemons end on SIGTERM within a moment (munged writes its seed
  # first); one that does not is killed.
  for _ in $(seq 30); do
    local alive=
    for pid in "${pids[@]}"; do kill -0 "$pid" 2> /dev/null && alive=1; done
    [ -z "$alive" ] && break
    sleep 0.05
  done
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2> /dev/null; done
  rm -rf "$work"
}
trap stop EXIT
fail() {
  echo "slurm_test: $*" >&2
  for log in "$work"/*.log "$work"/out/*.log; do [ -s "$log" ] && sed "s|^|  $(basename "$log"): |" "$log" | tail -8 >&2; done
  exit 1
}
cd "$work" || exit 1
for p in munged slurmctld slurmd sbatch squeue sinfo; do
  command -v "$p" > /dev/null || fail "no $p: scripts/install-deps.sh installs slurm-wlm and munge"
done

# munge: a key of its own, the socket and every file here.
mkdir -m 0700 munge
head -c 1024 /dev/urandom > munge/munge.key && chmod 0400 munge/munge.key
setsid munged -F -f --socket="$work/munge/socket" --key-file="$work/munge/munge.key" \
  --log-file="$work/munged.log" --pid-file="$work/munge/pid" --seed-file="$work/munge/seed" 2> /dev/null &
pids+=($!)

# Two free ports: a system Slurm may hold 6817 and 6818. A port that no
# socket of this machine names in /proc/net/tcp*.
free_port() {
  local p
  while :; do
    p=$((20000 + RANDOM % 40000))
    [ "$p" != "${1:-}" ] && ! grep -qi ":$(printf %04X "$p") " /proc/net/tcp /proc/net/tcp6 2> /dev/null &&
      { echo "$p"; return; }
  done
}
ctld_port=$(free_port) && node_port=$(free_port "$ctld_port")
cpus=$(slurmd -C 2> /dev/null | sed -n 's/.*CPUs=\([0-9]*\).*/\1/p' | head -1)
mkdir -p spool state
cat > slurm.conf <<CONF
ClusterName=gammahost-test
SlurmctldHost=localhost(127.0.0.1)
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$work/munge/socket
CredType=cred/munge
SlurmctldPort=$ctld_port
SlurmdPort=$node_port
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
ReturnToService=2
MpiDefault=none
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
NodeName=gammahost-node NodeAddr=127.0.0.1 CPUs=${cpus:-$(nproc)} State=UNKNOWN
PartitionName=test Nodes=gammahost-node Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF=$work/slurm.conf
for _ in $(seq 50); do [ -S munge/socket ] && break; sleep 0.02; done
setsid slurmctld -D -c -f "$SLURM_CONF" 2> /dev/null &
pids+=($!)
setsid slurmd -D -N gammahost-node -f "$SLURM_CONF" 2> /dev/null &
pids+=($!)
up=
for _ in $(seq 150); do
  state=$(sinfo -h -n gammahost-node -o %T 2> /dev/null)
  case $state in idle*) up=1; break ;; esac
  sleep 0.1
done
[ -n "$up" ] || fail "the node did not come up (state: ${state:-none})"

# 8 clips in two folders, one with sound.
ff() { ffmpeg -nostdin -hide_banner -v error -y "$@"; }
mkdir -p clips/day1 clips/day2
made=()
for i in 1 2 3 4; do
  ff -f lavfi -i "testsrc2=s=64x48:r=25:d=0.$((i + 2))" -c:v libx264 -pix_fmt yuv420p "clips/day1/a$i.mp4" &
  made+=($!)
  ff -f lavfi -i "testsrc2=s=48x32:r=25:d=0.$((i + 1))" -f lavfi -i sine=d=0.5 -c:v ffv1 -c:a pcm_s16le \
    "clips/day2/b$i.mkv" &
  made+=($!)
done
for pid in "${made[@]}"; do wait "$pid" || fail "cannot make the clips"; done

mkdir out
job=$(cd out && GAMMAHOST=$gammahost REPORT=$work/report.jsonl sbatch --parsable --array=1-4 "$script" \
  --module "$module" "$work/clips" --recursive --output-dir "$work/filtered" --format mkv --set Gamma=1.6 \
  --set BlackLevel=16 --quiet -- -c:v ffv1) || fail "sbatch failed"
job=${job%%;*}
done=
for _ in $(seq 600); do
  [ -z "$(squeue -h -j "$job" 2> /dev/null)" ] && { done=1; break; }
  sleep 0.1
done
[ -n "$done" ] || fail "job $job did not end within a minute"

# Every output exact: luma through the curve, chroma as the source's.
expr='if(lte(val\,16)\,0\,if(gte(val\,255)\,255\,trunc(pow((val-16)/(255-16)\,1/1.6)*255)))'
exact() {  # SOURCE OUTPUT
  local name=${2//\//_}
  [ -f "$2" ] || { echo "slurm_test: no $2" >&2; return 1; }
  ff -i "$2" -map 0:v:0 -fps_mode passthrough -f rawvideo -pix_fmt yuv420p "$name.got" &&
    ff -i "$1" -map 0:v:0 -fps_mode passthrough -vf "lutyuv=y=$expr:u=val:v=val" -f rawvideo -pix_fmt yuv420p "$name.want" &&
    [ -s "$name.want" ] && cmp -s "$name.got" "$name.want" || { echo "slurm_test: $2 is not exact" >&2; return 1; }
}
checks=()
for src in clips/day1/*.mp4 clips/day2/*.mkv; do
  rel=${src#clips/}
  exact "$src" "filtered/${rel%.*}.mkv" &
  checks+=($!)
done
bad=0
for pid in "${checks[@]}"; do wait "$pid" || bad=1; done
[ "$bad" -eq 0 ] || fail "outputs differ"
# The merged report: every clip once, each written.
[ -s report.jsonl ] || fail "no merged report"
names=$(sed -n 's/.*"input":"\([^"]*\)".*"result":"written".*/\1/p' report.jsonl | sed "s|^$work/||" | sort)
want=$(cd "$work" && ls clips/day1/*.mp4 clips/day2/*.mkv | sort)
[ "$names" = "$want" ] && [ "$(wc -l < report.jsonl)" -eq 8 ] ||
  fail "the report does not name each clip once: $(cat report.jsonl)"
echo "slurm_test: job $job: 8 clips in 4 shards, each exact and reported once, in $SECONDS s"
