// Ropes and hash tables under the loads a page makes: thousands of small
// appends flattened once, and tables of a million string keys.
#include <cstdio>
#include <new>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/cord/cord.h"
#include "core/hash.h"

namespace {

// Appends n short pieces in place, as output is collected, then flattens.
void RopeAppendAndFlatten(benchmark::State& state) {
    const char* piece = "<td>cell</td>";
    size_t piece_length = 13;
    for (auto _ : state) {
        CORD text = nullptr;
        for (int64_t i = 0; i < state.range(0); i++)
            text = CORD_cat_char_star_in_place(text, piece, piece_length);
        benchmark::DoNotOptimize(CORD_to_const_char_star(text, 0));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * piece_length);
}
BENCHMARK(RopeAppendAndFlatten)->Arg(1000)->Arg(100000);

// Concatenates long ropes pairwise, as included pages are joined.
void RopeConcatenateLarge(benchmark::State& state) {
    std::vector<char> block(4096, 'x');
    block.back() = 0;
    for (auto _ : state) {
        CORD text = nullptr;
        for (int64_t i = 0; i < state.range(0); i++)
            text = CORD_cat(text, block.data());
        benchmark::DoNotOptimize(CORD_to_const_char_star(text, 0));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 4095);
}
BENCHMARK(RopeConcatenateLarge)->Arg(2560);

// Collection stays off, as in the interpreter's process.
const bool collection_off = (GC_disable(), true);

const int key_count = 1000000;

// The keys live in collected memory, where the collector can see them.
String::Chars* numbered_keys() {
    String::Chars* keys = static_cast<String::Chars*>(safe_malloc(sizeof(String::Chars) * key_count));
    for (int i = 0; i < key_count; i++) {
        char* text = safe_malloc_text(16);
        snprintf(text, 16, "key%d", i);
        new (&keys[i]) String::Chars(text, 0);
    }
    return keys;
}

void HashPutGetMillion(benchmark::State& state) {
    String::Chars* keys = numbered_keys();
    for (auto _ : state) {
        HashString<int>* table = new HashString<int>();
        for (int i = 0; i < key_count; i++)
            table->put(keys[i], i + 1);
        long sum = 0;
        for (int i = 0; i < key_count; i++)
            sum += table->get(keys[i]);
        benchmark::DoNotOptimize(sum);
        delete table;
    }
    state.SetItemsProcessed(state.iterations() * 2000000);
}
BENCHMARK(HashPutGetMillion)->Unit(benchmark::kMillisecond);

}  // namespace
