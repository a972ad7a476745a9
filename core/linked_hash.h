// LinkedHash: the insertion-ordered hash keyed by text that every script hash
// and every object's fields live in. Its buckets work exactly as HashString's;
// in addition its pairs form a list in the order they were added, which is the
// order it is listed in. Replacing a value keeps the pair's place; a key that
// is removed and put again goes to the end.
#ifndef ZORVEL_CORE_LINKED_HASH_H
#define ZORVEL_CORE_LINKED_HASH_H

#include <cstdint>

#include "core/hash.h"

// Pair of a LinkedHash: the bucket fields, then the insertion list: prev is the
// address of the link that points to this pair (the hash's first, or the
// previous pair's next), next the pair added after it.
template <typename V> struct Linked_hash_pair {
    uint32_t code;
    CORD key;
    V value;
    Linked_hash_pair* link;
    Linked_hash_pair** prev;
    Linked_hash_pair* next;
};

template <typename V> class LinkedHash : public Hash_buckets<Linked_hash_pair<V>> {
    using Base = Hash_buckets<Linked_hash_pair<V>>;

public:
    using Pair = Linked_hash_pair<V>;

    // Empty, 5 buckets.
    LinkedHash() : first_(nullptr), last_(&first_) {}

    // A copy with the same pairs in the same order and the same prime index,
    // bucket count and counts; keys and values are shared, not copied.
    LinkedHash(const LinkedHash& source) : first_(nullptr), last_(&first_) {
        GC_FREE(this->refs_);
        this->allocates_ = source.allocates_;
        this->allocated_ = source.allocated_;
        this->refs_ = Base::new_buckets(this->allocated_);
        for (const Pair* pair = source.first_; pair; pair = pair->next)
            append(this->link_new(pair->code, pair->key, pair->value));
        this->used_ = source.used_;
    }
    LinkedHash& operator=(const LinkedHash&) = delete;

    // Stores value under key. A null value removes the key and returns false.
    // Otherwise true when the key was present: its value is replaced and it
    // keeps its place; false when a new pair was added at the end.
    bool put(const String::Chars& key, V value) { return store(key, value, true); }

    // Like put, except that a key already present keeps its old value.
    bool put_if_absent(const String::Chars& key, V value) { return store(key, value, false); }

    // The value stored under key, or the null value when absent.
    V get(const String::Chars& key) const {
        if (const Pair* pair = this->find(key.hash(), key.body()))
            return pair->value;
        return Hash_value<V>::null();
    }

    // Takes key out of its bucket and of the order; true when it was present.
    bool remove(const String::Chars& key) {
        Pair* pair = this->unlink(key.hash(), key.body());
        if (!pair)
            return false;
        *pair->prev = pair->next;
        if (pair->next)
            pair->next->prev = pair->prev;
        else
            last_ = pair->prev;
        Base::free_pair(pair);
        return true;
    }

    // Drops every pair; the bucket count stays, count and used become 0.
    void clear() {
        this->clear_buckets();
        first_ = nullptr;
        last_ = &first_;
    }

    // The oldest pair, null when empty; pairs follow through next.
    Pair* first() { return first_; }
    const Pair* first() const { return first_; }

    // Calls fn(key, value) for every pair, oldest first. fn must not change
    // the table; it may change the value it is given.
    template <typename Fn> void for_each(Fn fn) {
        for (Pair* pair = first_; pair; pair = pair->next)
            fn(pair->key, pair->value);
    }
    template <typename Fn> void for_each(Fn fn) const {
        for (const Pair* pair = first_; pair; pair = pair->next)
            fn(pair->key, pair->value);
    }

private:
    // Bucket order means nothing to a table listed in insertion order.
    using Base::for_each_chain_reversed;

    Pair* first_;
    // The link the next new pair goes into: &first_ when empty, else the
    // newest pair's next.
    Pair** last_;

    // Put with the growth rule applied before the lookup; replace decides
    // whether an existing key takes the new value.
    bool store(const String::Chars& key, V value, bool replace) {
        if (Hash_value<V>::is_null(value)) {
            remove(key);
            return false;
        }
        this->grow_if_needed();
        uint32_t code = key.hash();
        if (Pair* pair = this->find(code, key.body())) {
            if (replace)
                pair->value = value;
            return true;
        }
        append(this->link_new(code, key.body(), value));
        return false;
    }

    void append(Pair* pair) {
        pair->prev = last_;
        *last_ = pair;
        pair->next = nullptr;
        last_ = &pair->next;
    }
};

#endif
