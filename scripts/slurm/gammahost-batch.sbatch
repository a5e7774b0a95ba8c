#!/usr/bin/env bash
# gammahost batch as a Slurm array job: each task filters one shard of the
# clips, and the task that ends last merges the shards' reports into one.
#
#   sbatch --array=1-N gammahost-batch.sbatch INPUT... --output-dir DIR [BATCH OPTIONS] [-- ENCODER-OPTIONS]
#
# Everything after the script's name is gammahost batch's own command line
# (see gammahost help batch); task K of N adds --shard K/N, so that the N
# tasks share the clips, each clip once, and --report with a part of its
# own. The clips, DIR and the report must be on a file system every node
# sees. A rerun of the same array does only what is left: an output that
# is there counts as done.
#
# GAMMAHOST   the program (default: gammahost on the PATH)
# REPORT      the merged report, JSON Lines (default: gammahost-batch-JOBID.jsonl
#             in the folder sbatch was run from); its parts are REPORT.parts/
#
# The clips at once in each task follow the CPUs the task may use (its
# affinity, which Slurm's task/affinity or task/cgroup sets from
# --cpus-per-task); give --jobs to choose.
#SBATCH --job-name=gammahost-batch
#SBATCH --output=gammahost-batch-%A_%a.log
set -u
task=${SLURM_ARRAY_TASK_ID:?run this through sbatch --array=1-N}
count=${SLURM_ARRAY_TASK_COUNT:?run this through sbatch --array=1-N}
first=${SLURM_ARRAY_TASK_MIN:-1}
shard=$((task - first + 1))
[ "$shard" -le "$count" ] || { echo "gammahost-batch: give --array=1-N (or 0-M), without a step" >&2; exit 2; }
report=${REPORT:-${SLURM_SUBMIT_DIR:-.}/gammahost-batch-${SLURM_ARRAY_JOB_ID}.jsonl}
parts=$report.parts
mkdir -p "$parts"

"${GAMMAHOST:-gammahost}" batch --shard "$shard/$count" --report "$parts/$shard.jsonl" "$@"
status=$?

# The last task to end merges: one whose marker makes this job's set whole
# takes the lock (mkdir succeeds once) and writes the report beside it,
# renamed into place whole. A part keeps what earlier runs added to it.
job=${SLURM_ARRAY_JOB_ID:-0}
touch "$parts/$job.$shard.done"
if [ "$(find "$parts" -name "$job.*.done" | wc -l)" -ge "$count" ] &&
  mkdir "$parts/merging.$job" 2> /dev/null; then
  for k in $(seq 1 "$count"); do cat "$parts/$k.jsonl" 2> /dev/null; done > "$report.part.$$" &&
    mv "$report.part.$$" "$report"
fi
exit $status
