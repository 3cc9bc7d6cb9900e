// The same three operations as BM_BigValueMixed* (big_numbers_bench.cpp) on break_infinity.js,
// the JavaScript library idle games use for this job, over values of the same kind: mantissas
// 1 .. 1000 at exponents 0 .. 300 in steps of 3. Prints one JSON object of operations per second.
// Run by compare_break_infinity.sh, with the library installed in a temporary folder.
'use strict';

const path = process.argv[2];
const loaded = require(path);
const Decimal = loaded.default || loaded;

const kPairs = 1024;
// A small deterministic generator, so that every run measures the same values.
let seed = 11;
function next() {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
}
const a = [];
const b = [];
for (let i = 0; i < kPairs; ++i) {
  a.push(Decimal.fromMantissaExponent(1 + 999 * next(), 3 * Math.floor(next() * 101)));
  b.push(Decimal.fromMantissaExponent(1 + 999 * next(), 3 * Math.floor(next() * 101)));
}

function measure(operation) {
  let sink = 0;
  const run = (count) => {
    for (let i = 0; i < count; ++i) {
      const r = operation(a[i % kPairs], b[i % kPairs]);
      if (r === undefined) sink++;
    }
  };
  run(2e6);  // warm-up: let the JIT compile the loop
  let best = 0;
  for (let round = 0; round < 5; ++round) {
    const count = 5e6;
    const start = process.hrtime.bigint();
    run(count);
    const seconds = Number(process.hrtime.bigint() - start) / 1e9;
    best = Math.max(best, count / seconds);
  }
  if (sink < 0) console.log(sink);
  return best;
}

const result = {
  add: measure((x, y) => x.add(y)),
  multiply: measure((x, y) => x.mul(y)),
  compare: measure((x, y) => x.lt(y)),
};
console.log(JSON.stringify(result));
