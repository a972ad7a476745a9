// Hash and HashString: the chained hash tables of the interpreter. Bucket
// counts come from a fixed table of 29 primes; a table grows to the next prime
// when a quarter of its size plus the number of its non-empty buckets reaches
// its size. New pairs go to the head of their bucket, so a table
// lists bucket by bucket from 0, each chain newest first. HashString keys are
// the bodies of Strings, hashed once by String::Chars::hash and compared with
// CORD_cmp. Hash_buckets is the bucket machinery that LinkedHash shares.
//
// Pairs and replaced bucket arrays are handed back to the collector the moment
// they are dropped, since collection is off for most of a request; keys and
// values are never freed here.
#ifndef ZORVEL_CORE_HASH_H
#define ZORVEL_CORE_HASH_H

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "core/cord/cord.h"
#include "core/memory.h"
#include "core/string.h"

// Bucket counts, indexed by a table's allocates field.
inline constexpr int hash_primes[] = {
    5,        11,       19,       53,        107,       223,       463,       983,        1979,      3907,
    7963,     16229,    32531,    65407,     130987,    262237,    524521,    1048793,    2097397,   4194103,
    8388857,  16777447, 33554201, 67108961,  134217487, 268435697, 536870683, 1073741621, 2147483399,
};
inline constexpr int hash_prime_count = sizeof hash_primes / sizeof hash_primes[0];

// Key equality once the codes are equal: string keys compare as ropes, other
// key types with ==.
template <typename K> struct Hash_key {
    static bool equal(K a, K b) { return a == b; }
};
template <> struct Hash_key<CORD> {
    // Interned names meet by pointer.
    static bool equal(CORD a, CORD b) { return a == b || CORD_cmp(a, b) == 0; }
};

// What counts as "no value": putting it removes the key and getting an absent
// key gives it. Null pointers and 0 by default; specialise for record values.
template <typename V> struct Hash_value {
    static bool is_null(const V& value) { return !value; }
    static V null() { return V(); }
};

// Pair of a Hash: key code, key, value, next pair of the same bucket.
template <typename K, typename V> struct Hash_pair {
    uint32_t code;
    K key;
    V value;
    Hash_pair* link;
};

// The buckets of a chained hash over a pair type with the fields code, key,
// value and link: sizing, growth, lookup, head insertion, unlinking and
// bucket-order iteration. Knows nothing of insertion order.
template <typename Pair> class Hash_buckets : public ZV_Allocated {
    static_assert(std::is_trivially_destructible<Pair>::value, "pairs are freed without destruction");

public:
    using Key = decltype(Pair::key);
    using Value = decltype(Pair::value);

    // Empty: prime index 0, 5 buckets, nothing used.
    Hash_buckets() : allocates_(0), allocated_(hash_primes[0]), used_(0), count_(0), refs_(new_buckets(allocated_)) {}
    // Frees every pair and the bucket array; keys and values stay.
    ~Hash_buckets() {
        free_pairs();
        GC_FREE(refs_);
    }
    Hash_buckets(const Hash_buckets&) = delete;
    Hash_buckets& operator=(const Hash_buckets&) = delete;

    // Number of pairs.
    int count() const { return count_; }
    // Index into hash_primes and the bucket count it gives.
    int allocates() const { return allocates_; }
    int allocated() const { return allocated_; }
    // The number of non-empty buckets: counted up when a pair goes into an
    // empty bucket, down when a removal empties one, anew at each rebuild.
    int used() const { return used_; }

    // Calls fn(key, value) for every pair: buckets from 0 upward, each chain
    // from its head (the pair linked in last first). fn must not change the
    // table; it may change the value it is given.
    template <typename Fn> void for_each(Fn fn) {
        for (int b = 0; b < allocated_; b++)
            for (Pair* pair = refs_[b]; pair; pair = pair->link)
                fn(pair->key, pair->value);
    }
    template <typename Fn> void for_each(Fn fn) const {
        for (int b = 0; b < allocated_; b++)
            for (const Pair* pair = refs_[b]; pair; pair = pair->link)
                fn(pair->key, pair->value);
    }

    // The same, except that each chain is visited from the pair linked in first
    // to the pair linked in last: the order of listings that show a table in
    // the order its entries were made within each bucket.
    template <typename Fn> void for_each_chain_reversed(Fn fn) const {
        for (int b = 0; b < allocated_; b++) {
            const Pair* head = refs_[b];
            for (const Pair* done = nullptr; done != head;) {
                const Pair* pair = head;
                while (pair->link != done)
                    pair = pair->link;
                fn(pair->key, pair->value);
                done = pair;
            }
        }
    }

protected:
    int allocates_;
    int allocated_;
    int used_;
    int count_;
    Pair** refs_;

    // Grows when allocated/4 + used reaches allocated: one prime up (at the last
    // prime the size stays and the table is still rebuilt). Callers run this
    // before looking the key up, so a put that only replaces can grow too.
    void grow_if_needed() {
        if (allocated_ / 4 + used_ < allocated_)
            return;
        if (allocates_ < hash_prime_count - 1)
            allocates_++;
        rebuild(hash_primes[allocates_]);
    }

    uint32_t bucket_of(uint32_t code) const { return code % static_cast<uint32_t>(allocated_); }

    // The first pair of the key's bucket with this code and an equal key, or null.
    Pair* find(uint32_t code, Key key) const {
        for (Pair* pair = refs_[bucket_of(code)]; pair; pair = pair->link)
            if (pair->code == code && Hash_key<Key>::equal(pair->key, key))
                return pair;
        return nullptr;
    }

    // Links a new pair {code, key, value} at the head of its bucket; the other
    // fields of the pair are zero. Counts an empty bucket as used.
    Pair* link_new(uint32_t code, Key key, Value value) {
        Pair* pair = new (safe_malloc(sizeof(Pair))) Pair();
        pair->code = code;
        pair->key = key;
        pair->value = value;
        Pair*& head = refs_[bucket_of(code)];
        if (!head)
            used_++;
        pair->link = head;
        head = pair;
        count_++;
        return pair;
    }

    // Takes the pair of the key out of its chain and returns it, or null when
    // the key is absent. The caller frees it (free_pair) after any other
    // unlinking of its own. A removal that empties its bucket gives that bucket
    // back to used, so that a table under steady adds and removals does not
    // grow without bound; a table that never loses a pair grows exactly as
    // the count of filled buckets says.
    Pair* unlink(uint32_t code, Key key) {
        Pair** bucket = &refs_[bucket_of(code)];
        for (Pair** at = bucket; *at; at = &(*at)->link) {
            Pair* pair = *at;
            if (pair->code == code && Hash_key<Key>::equal(pair->key, key)) {
                *at = pair->link;
                count_--;
                if (!*bucket && used_ > 0)
                    used_--;
                return pair;
            }
        }
        return nullptr;
    }

    static void free_pair(Pair* pair) { GC_FREE(pair); }

    // Frees every pair and empties every bucket; the size stays, count and used
    // become 0.
    void clear_buckets() {
        free_pairs();
        for (int b = 0; b < allocated_; b++)
            refs_[b] = nullptr;
        count_ = 0;
        used_ = 0;
    }

    // A zeroed bucket array; sized in size_t, since the largest one does not
    // fit 32 bits in bytes.
    static Pair** new_buckets(int size) {
        return static_cast<Pair**>(safe_malloc(static_cast<size_t>(size) * sizeof(Pair*)));
    }

private:
    // Relinks every pair into a new array of size buckets: old buckets from 0,
    // each chain in order, every pair at the head of its new bucket. count
    // stays; used becomes the number of buckets the pairs now fill, so that a
    // table whose keys spread over more buckets after the rebuild keeps
    // growing instead of piling new keys into full chains.
    void rebuild(int size) {
        Pair** old_refs = refs_;
        int old_allocated = allocated_;
        refs_ = new_buckets(size);
        allocated_ = size;
        used_ = 0;
        for (int b = 0; b < old_allocated; b++) {
            for (Pair* pair = old_refs[b]; pair;) {
                Pair* next = pair->link;
                Pair*& head = refs_[bucket_of(pair->code)];
                if (!head)
                    used_++;
                pair->link = head;
                head = pair;
                pair = next;
            }
        }
        GC_FREE(old_refs);
    }

    void free_pairs() {
        for (int b = 0; b < allocated_; b++) {
            for (Pair* pair = refs_[b]; pair;) {
                Pair* next = pair->link;
                free_pair(pair);
                pair = next;
            }
        }
    }
};

// A chained hash from K to V in bucket order. The caller supplies each key's
// hash code; keys with equal codes are told apart by Hash_key<K>::equal.
template <typename K, typename V> class Hash : public Hash_buckets<Hash_pair<K, V>> {
    using Base = Hash_buckets<Hash_pair<K, V>>;

public:
    // Stores value under key. A null value removes the key and returns false;
    // otherwise returns true when the key was present (its value replaced) and
    // false when a new pair was added.
    bool put(uint32_t code, K key, V value) {
        if (Hash_value<V>::is_null(value)) {
            remove(code, key);
            return false;
        }
        this->grow_if_needed();
        if (Hash_pair<K, V>* pair = this->find(code, key)) {
            pair->value = value;
            return true;
        }
        this->link_new(code, key, value);
        return false;
    }

    // The value stored under key, or the null value when absent.
    V get(uint32_t code, K key) const {
        if (const Hash_pair<K, V>* pair = this->find(code, key))
            return pair->value;
        return Hash_value<V>::null();
    }

    // Removes key; true when it was present.
    bool remove(uint32_t code, K key) {
        Hash_pair<K, V>* pair = this->unlink(code, key);
        if (!pair)
            return false;
        Base::free_pair(pair);
        return true;
    }

    // Empties the table and keeps its bucket count.
    void clear() { this->clear_buckets(); }
};

// Hash keyed by text: the key is given as a String::Chars, whose cached hash is
// the code; the pair keeps only the body rope, which never changes.
template <typename V> class HashString : public Hash<CORD, V> {
    using Base = Hash<CORD, V>;

public:
    using Base::get;
    using Base::put;
    using Base::remove;

    bool put(const String::Chars& key, V value) { return Base::put(key.hash(), key.body(), value); }
    V get(const String::Chars& key) const { return Base::get(key.hash(), key.body()); }
    bool remove(const String::Chars& key) { return Base::remove(key.hash(), key.body()); }
};

#endif
