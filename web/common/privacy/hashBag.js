// Compact tables for the guard's index of a large profile's words, in typed
// arrays rather than maps of texts: tens of thousands of words and their
// keys cost a few bytes each instead of a map entry and a string apiece.
//
// `HashBag` files whole numbers (a word's or a group's id) under 32-bit
// hashes; the same hash may hold several values and a value may stand under
// a hash that another text shares. A lookup gives every value filed under
// the hash, so a caller that uses it to pick candidates gets a few more than
// it asked for now and then, never fewer.
const EMPTY = -1;

// A typed array with room for `length` entries: itself, or a copy twice as
// long (or as long as asked).
export function grown(array, length = array.length + 1) {
  if (length <= array.length) return array;
  const out = new array.constructor(Math.max(length, array.length * 2));
  out.set(array);
  return out;
}

export class HashBag {
  constructor(bits = 10) {
    this.buckets = new Int32Array(1 << bits).fill(EMPTY);
    this.hashes = new Int32Array(1 << bits);
    this.values = new Int32Array(1 << bits);
    this.next = new Int32Array(1 << bits);
    this.used = 0; // entries handed out so far (free ones included)
    this.free = EMPTY; // the first entry given back
    this.size = 0;
  }

  add(hash, value) {
    if (this.free === EMPTY && this.used === this.hashes.length) this.growEntries();
    let at = this.free;
    if (at !== EMPTY) this.free = this.next[at];
    else at = this.used++;
    this.hashes[at] = hash;
    this.values[at] = value;
    const b = hash & (this.buckets.length - 1);
    this.next[at] = this.buckets[b];
    this.buckets[b] = at;
    this.size += 1;
    if (this.size > this.buckets.length) this.growBuckets();
  }

  // Takes one entry of the value under the hash out; whether there was one.
  remove(hash, value) {
    const b = hash & (this.buckets.length - 1);
    for (let at = this.buckets[b], before = EMPTY; at !== EMPTY; before = at, at = this.next[at]) {
      if (this.hashes[at] !== hash || this.values[at] !== value) continue;
      if (before === EMPTY) this.buckets[b] = this.next[at];
      else this.next[before] = this.next[at];
      this.next[at] = this.free;
      this.free = at;
      this.size -= 1;
      return true;
    }
    return false;
  }

  // Calls `visit` with each value filed under the hash.
  forEach(hash, visit) {
    for (let at = this.firstOf(hash); at !== EMPTY; at = this.nextOf(at, hash)) visit(this.values[at]);
  }

  // The entries under a hash, for a loop that makes no function:
  // for (let at = bag.firstOf(h); at !== -1; at = bag.nextOf(at, h)) … bag.values[at]
  firstOf(hash) {
    return this.from(this.buckets[hash & (this.buckets.length - 1)], hash);
  }

  nextOf(at, hash) {
    return this.from(this.next[at], hash);
  }

  from(at, hash) {
    let e = at;
    while (e !== EMPTY && this.hashes[e] !== hash) e = this.next[e];
    return e;
  }

  growEntries() {
    this.hashes = grown(this.hashes);
    this.values = grown(this.values);
    this.next = grown(this.next);
  }

  growBuckets() {
    this.buckets = new Int32Array(this.buckets.length * 2).fill(EMPTY);
    const mask = this.buckets.length - 1;
    // Every entry in use is on a bucket's chain; the free ones are on the free list.
    const inUse = new Uint8Array(this.used).fill(1);
    for (let at = this.free; at !== EMPTY; at = this.next[at]) inUse[at] = 0;
    for (let at = 0; at < this.used; at += 1) {
      if (!inUse[at]) continue;
      const b = this.hashes[at] & mask;
      this.next[at] = this.buckets[b];
      this.buckets[b] = at;
    }
  }
}

// 32-bit FNV-1a of a text's UTF-16 units, from `seed`.
export function textHash(text, seed = 0x811c9dc5) {
  return rangeHash(text, 0, text.length, seed);
}

// The same of the text's units from `start` to `end`: a word of a longer
// text is hashed where it stands, with no copy of it made.
export function rangeHash(text, start, end, seed = 0x811c9dc5) {
  let h = seed | 0;
  for (let i = start; i < end; i += 1) h = Math.imul(h ^ text.charCodeAt(i), 0x01000193);
  return h;
}

// A second hash of the same text, independent of the first: the two tell
// texts apart as a 64-bit hash does.
export function otherTextHash(text) {
  return otherRangeHash(text, 0, text.length);
}

export function otherRangeHash(text, start, end) {
  let h = 0x9747b28c ^ (end - start);
  for (let i = start; i < end; i += 1) {
    h = Math.imul(h ^ text.charCodeAt(i), 0x5bd1e995);
    h ^= h >>> 15;
  }
  h = Math.imul(h ^ (h >>> 13), 0x5bd1e995);
  return h ^ (h >>> 15);
}

// Texts numbered by their two hashes, with how many hold each: a number is
// given to a text when it is first counted and taken back when its count
// falls to nothing. Two texts whose hashes both agree would share a number
// (about one chance in 10^10 for a profile's hundred thousand words).
export class CountedTexts {
  constructor() {
    this.byHash = new HashBag();
    this.other = new Int32Array(1024);
    this.counts = new Int32Array(1024);
    this.freeIds = [];
    this.used = 0;
    this.added = false; // whether the last text counted up was new
    this.emptied = false; // whether the last text counted down was its last
  }

  // How many texts are counted.
  get size() {
    return this.byHash.size;
  }

  // The text's number, or -1 when it is not counted.
  idOf(text, hash = textHash(text)) {
    return this.idOfHashes(hash, otherTextHash(text));
  }

  idOfHashes(hash, other) {
    const bag = this.byHash;
    for (let at = bag.firstOf(hash); at !== EMPTY; at = bag.nextOf(at, hash)) if (this.other[bag.values[at]] === other) return bag.values[at];
    return -1;
  }

  // Counts the text once more: [its number, whether it is new].
  countUp(text) {
    const id = this.countUpHashes(textHash(text), otherTextHash(text));
    return [id, this.added];
  }

  // The same for a text known by its two hashes (rangeHash, otherRangeHash):
  // its number; `added` says whether it is new. A large profile's filing
  // counts a hundred thousand words this way, with no list made for each.
  countUpHashes(hash, other) {
    const had = this.idOfHashes(hash, other);
    this.added = had < 0;
    if (had >= 0) {
      this.counts[had] += 1;
      return had;
    }
    const id = this.freeIds.length > 0 ? this.freeIds.pop() : this.used++;
    this.other = grown(this.other, id + 1);
    this.counts = grown(this.counts, id + 1);
    this.other[id] = other;
    this.counts[id] = 1;
    this.byHash.add(hash, id);
    return id;
  }

  // Counts the text once less: [its number, whether that was the last], or
  // null when it was not counted.
  countDown(text) {
    const id = this.countDownHashes(textHash(text), otherTextHash(text));
    return id < 0 ? null : [id, this.emptied];
  }

  // The same by the text's two hashes: its number, or -1 when it was not
  // counted; `emptied` says whether that was the last.
  countDownHashes(hash, other) {
    const id = this.idOfHashes(hash, other);
    this.emptied = false;
    if (id < 0) return -1;
    this.counts[id] -= 1;
    if (this.counts[id] > 0) return id;
    this.byHash.remove(hash, id);
    this.freeIds.push(id);
    this.emptied = true;
    return id;
  }
}
