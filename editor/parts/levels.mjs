// Levels from a picture's luma histogram, by the rule of gammahost levels:
// black and white at clipping percentiles, a gamma that puts the median at
// mid-grey. Operation for operation as the command line computes them, so
// that both give the same settings. No DOM: node's tests import this file.

export const DEFAULT_CLIP = 0.1;
// The Gamma setting's range in thousandths; 0 is a hard step, no curve.
const GAMMA_MIN = 1, GAMMA_MAX = 3000;

const roundHalfAway = v => (v < 0 ? -Math.floor(-v + 0.5) : Math.floor(v + 0.5));

function valueAtRank(counts, rank) {
  let below = 0;
  for (let v = 0; v < 256; v++) {
    below += counts[v];
    if (rank < below) return v;
  }
  return 255;
}

function sum(counts) {
  let total = 0;
  for (let v = 0; v < 256; v++) total += counts[v];
  return total;
}

// The value below which `percent` of the samples lie, interpolated between
// the two samples around that rank. counts: 256 counts, at least one sample.
export function percentile(counts, percent, total = sum(counts)) {
  const rank = percent / 100 * (total - 1);
  const low = Math.floor(rank), high = Math.ceil(rank);
  const a = valueAtRank(counts, low), b = valueAtRank(counts, high);
  return a + (b - a) * (rank - low);
}

// "7.775" for 7775 thousandths, as gammahost writes a Gamma.
const thousandths = v => (v < 0 ? "-" : "") + Math.trunc(Math.abs(v) / 1000) + "." +
  String(Math.abs(v) % 1000).padStart(3, "0");

// Black and white at clip and 100 - clip percent, rounded and kept at least
// one apart; the gamma under which the median lands at half of full scale;
// a note where a value is not what the levels alone would give.
export function suggestLevels(counts, clip = DEFAULT_CLIP) {
  const total = sum(counts);
  if (total === 0) throw new Error("no samples");
  const low = percentile(counts, clip, total), high = percentile(counts, 100 - clip, total);
  const s = { black: roundHalfAway(low), white: roundHalfAway(high), gamma: 1000, note: "",
    low, high, median: percentile(counts, 50, total) };
  if (s.white <= s.black) {
    if (s.black === 255) s.black = 254;
    s.white = s.black + 1;
    s.note = "the footage is flat: white set one above black";
  }
  const t = (s.median - s.black) / (s.white - s.black);
  if (t <= 0 || t >= 1) {
    if (!s.note) s.note = "the median lies at or " + (t <= 0 ? "below black" : "above white") + ", where no gamma moves it";
    return s;
  }
  const gamma = roundHalfAway(1000 * Math.log(t) / Math.log(0.5));
  s.gamma = Math.min(GAMMA_MAX, Math.max(GAMMA_MIN, gamma));
  if (s.gamma !== gamma) s.note = "the median needs a Gamma of " + thousandths(gamma) + ", outside the setting's range";
  return s;
}

// A percentage as gammahost levels prints one (six digits at most), and a
// level: "17" or "17.4".
const percentText = p => String(Number(p.toPrecision(6))) + " %";
const levelText = v => (v === Math.floor(v) ? String(v) : v.toFixed(1));

// What a suggestion used and gave, in a sentence; of: whose luma it is.
export function describeLevels(s, clip, of = "the picture's luma") {
  return `Black ${s.black} and White ${s.white} from the ${percentText(clip)} and ${percentText(100 - clip)} ` +
    `percentiles of ${of} (${levelText(s.low)} and ${levelText(s.high)}); Gamma ${thousandths(s.gamma)} ` +
    `puts its median, ${levelText(s.median)}, at mid-grey` + (s.note ? ` (${s.note})` : "") + ".";
}

// A seek decodes from the keyframe before, up to a group of pictures:
// gammahost levels seeks to each sample only on a clip this many frames
// a sample long, and otherwise picks them from the frames in order.
const FRAMES_PER_SEEK = 300;

// The frames that gammahost levels --sample n reads of a clip of total
// frames over duration seconds, by their numbers from 0: all of them, or
// n spread evenly, each from the middle of its share; on a long clip the
// first frame at or after the middle of each share of the time.
export function sampledFrames(total, duration, n) {
  if (n >= total) return Array.from({ length: total }, (_, k) => k);
  const frames = [];
  for (let k = 0; k < n; k++) {
    if (total > FRAMES_PER_SEEK * n && duration > 0) {
      // Its time over the frame's length, less a rounding's worth.
      frames.push(Math.min(total - 1, Math.ceil(total * (2 * k + 1) / (2 * n) - 1e-6)));
    } else {
      frames.push(Math.floor((2 * k + 1) * total / (2 * n)));
    }
  }
  return frames;
}
