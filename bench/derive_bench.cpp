// Speed and memory of the core: the derive on realistic items of each
// form, the cost of the C ABI around it, and how time and memory grow with
// the size of an item (fields, variants, parameters, nesting, name length),
// which must be linear. Run: build/tether_bench (or `ninja -C build bench`).
//
// Counters: in_tokens / out_tokens per item; tokens/s and items/s as rates;
// arena_bytes, the derive's arena use per item; peak_heap, the most heap
// bytes alive at once during one expansion (output included).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <string>
#include <string_view>
#include <vector>

#include "abi/tether_abi.h"
#include "../tests/cpp/abi_buffer.h"
#include "derive/derive.h"
#include "syntax/parse.h"
#include "util/arena.h"
#include "source/lexer.h"

namespace {

// Heap accounting for this program (the benchmark is single-threaded).
struct HeapStats {
  size_t live = 0;
  size_t peak = 0;
};
HeapStats heap;

constexpr size_t kHeader = alignof(std::max_align_t);

void* counted_alloc(size_t size) {
  auto* block = static_cast<char*>(std::malloc(size + kHeader));
  if (block == nullptr) throw std::bad_alloc();
  *reinterpret_cast<size_t*>(block) = size;
  heap.live += size;
  if (heap.live > heap.peak) heap.peak = heap.live;
  return block + kHeader;
}

void counted_free(void* pointer) {
  if (pointer == nullptr) return;
  char* block = static_cast<char*>(pointer) - kHeader;
  heap.live -= *reinterpret_cast<size_t*>(block);
  std::free(block);
}

}  // namespace

void* operator new(size_t size) { return counted_alloc(size); }
void* operator new[](size_t size) { return counted_alloc(size); }
void operator delete(void* pointer) noexcept { counted_free(pointer); }
void operator delete[](void* pointer) noexcept { counted_free(pointer); }
void operator delete(void* pointer, size_t) noexcept { counted_free(pointer); }
void operator delete[](void* pointer, size_t) noexcept { counted_free(pointer); }

namespace {

using namespace tether;

// ------------------------------------------------------------- workloads --

// Items of about 100 tokens, as users write them.
const char* const kFree = R"(/// A configuration entry, kept sorted by key.
#[derive(Debug, Clone)]
pub struct Entry<K: Ord + Clone, V = String> {
    pub key: K,
    pub values: Vec<(K, V)>,
    pub strict: bool,
    pub(crate) limit: Option<usize>,
    name: String,
    tags: [u8; 4],
    parent: Option<Box<Entry<K, V>>>,
})";

const char* const kCovariant = R"(/// A parsed record borrowing from its source.
#[derive(Debug)]
pub struct Record<'src> {
    pub name: &'src str,
    pub parts: Vec<&'src str>,
    pub title: Option<Cow<'src, str>>,
    pub count: usize,
    spans: [(&'src str, u32); 4],
    raw: &'src [u8],
})";

const char* const kManual = R"(/// An index over a document.
#[tether(prove_covariance_manually)]
pub struct Index<'doc, T: 'static> {
    pub title: &'doc str,
    pub words: HashMap<&'doc str, Vec<T>>,
    pub count: usize,
    extra: Option<Box<T>>,
    pairs: Vec<(&'doc str, T)>,
})";

std::string enum_item(size_t variants, bool manual) {
  std::string text = manual ? "#[tether(prove_covariance_manually)]\npub enum Token<'s, T> {\n"
                            : "#[derive(Debug)]\npub enum Token<'s> {\n";
  const char* const shapes[] = {"    Word{N}(&'s str),\n", "    Number{N}(u64),\n",
                                "    Quoted{N} { text: Cow<'s, str>, raw: bool },\n", "    End{N},\n"};
  const char* const manual_shapes[] = {"    Word{N}(&'s str),\n", "    Value{N}(Vec<T>),\n",
                                       "    Quoted{N} { text: Cow<'s, str>, raw: bool },\n", "    End{N},\n"};
  for (size_t i = 0; i < variants; ++i) {
    std::string line = (manual ? manual_shapes : shapes)[i % 4];
    line.replace(line.find("{N}"), 3, std::to_string(i));
    text += line;
  }
  return text + "}";
}

std::string repeat(std::string_view text, size_t n) {
  std::string out;
  out.reserve(text.size() * n);
  for (size_t i = 0; i < n; ++i) out += text;
  return out;
}

template <class Make>
std::string list(size_t n, Make make) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += make(i) + ", ";
  return out;
}

// Source text, lexed once; the benchmarks time what follows.
struct Workload {
  std::string text;
  Arena arena;
  TokenStream tokens;
  SourceMap spans;

  explicit Workload(std::string source) : text(std::move(source)) {
    LexError error;
    if (!lex(text, arena, tokens, spans, error)) std::abort();
  }
};


void set_counters(benchmark::State& state, size_t in_tokens, size_t out_tokens, size_t arena_bytes, size_t peak) {
  const auto iterations = static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
  state.counters["tokens/s"] = benchmark::Counter(static_cast<double>(in_tokens) * iterations, benchmark::Counter::kIsRate);
  state.counters["in_tokens"] = static_cast<double>(in_tokens);
  state.counters["out_tokens"] = static_cast<double>(out_tokens);
  state.counters["arena_bytes"] = static_cast<double>(arena_bytes);
  state.counters["peak_heap"] = static_cast<double>(peak);
}

// The derive alone on lexed tokens: what the core does inside rustc.
void run_derive(benchmark::State& state, const Workload& work) {
  size_t out_tokens = 0, arena_bytes = 0, peak = 0;
  for (auto _ : state) {
    const size_t before = heap.live;
    heap.peak = before;
    Arena arena;
    TokenStream out;
    Error error;
    benchmark::DoNotOptimize(tetherable_derive(work.tokens.slice(), arena, out, error));
    benchmark::DoNotOptimize(out.trees.data());
    out_tokens = out.size();
    arena_bytes = arena.bytes_used();
    peak = heap.peak - before;
  }
  set_counters(state, work.tokens.size(), out_tokens, arena_bytes, peak);
}

// Parsing alone, the first step of every derive.
void run_parse(benchmark::State& state, const Workload& work) {
  for (auto _ : state) {
    Arena arena;
    Error error;
    benchmark::DoNotOptimize(parse_derive_input(work.tokens.slice(), arena, error));
  }
  set_counters(state, work.tokens.size(), 0, 0, 0);
}

// The same through tether_expand: converting the flat buffer in, the
// derive, and flattening its output into malloc'd arrays.
void run_abi(benchmark::State& state, const Workload& work) {
  const AbiBuffer buffer(work.tokens);
  const tether_input input = buffer.input();
  size_t out_tokens = 0;
  for (auto _ : state) {
    tether_output output;
    tether_expand(&input, &output);
    if (output.status != TETHER_OK) state.SkipWithError("tether_expand failed");
    out_tokens = output.token_count;
    tether_output_free(&output);
  }
  set_counters(state, work.tokens.size(), out_tokens, 0, 0);
}

// ------------------------------------------------- realistic single items --

const Workload& free_item() { static const Workload w(kFree); return w; }
const Workload& covariant_item() { static const Workload w(kCovariant); return w; }
const Workload& manual_item() { static const Workload w(kManual); return w; }
const Workload& covariant_enum() { static const Workload w(enum_item(32, false)); return w; }
const Workload& manual_enum() { static const Workload w(enum_item(32, true)); return w; }
const Workload& trivial_item() { static const Workload w("struct S;"); return w; }

void BM_Derive_NoLifetime(benchmark::State& s) { run_derive(s, free_item()); }
void BM_Derive_Covariant(benchmark::State& s) { run_derive(s, covariant_item()); }
void BM_Derive_Manual(benchmark::State& s) { run_derive(s, manual_item()); }
void BM_Derive_CovariantEnum32(benchmark::State& s) { run_derive(s, covariant_enum()); }
void BM_Derive_ManualEnum32(benchmark::State& s) { run_derive(s, manual_enum()); }
void BM_Derive_Trivial(benchmark::State& s) { run_derive(s, trivial_item()); }
BENCHMARK(BM_Derive_NoLifetime);
BENCHMARK(BM_Derive_Covariant);
BENCHMARK(BM_Derive_Manual);
BENCHMARK(BM_Derive_CovariantEnum32);
BENCHMARK(BM_Derive_ManualEnum32);
BENCHMARK(BM_Derive_Trivial);

void BM_Parse_NoLifetime(benchmark::State& s) { run_parse(s, free_item()); }
void BM_Parse_Covariant(benchmark::State& s) { run_parse(s, covariant_item()); }
void BM_Parse_Manual(benchmark::State& s) { run_parse(s, manual_item()); }
void BM_Parse_ManualEnum32(benchmark::State& s) { run_parse(s, manual_enum()); }
BENCHMARK(BM_Parse_NoLifetime);
BENCHMARK(BM_Parse_Covariant);
BENCHMARK(BM_Parse_Manual);
BENCHMARK(BM_Parse_ManualEnum32);

void BM_Abi_NoLifetime(benchmark::State& s) { run_abi(s, free_item()); }
void BM_Abi_Covariant(benchmark::State& s) { run_abi(s, covariant_item()); }
void BM_Abi_Manual(benchmark::State& s) { run_abi(s, manual_item()); }
void BM_Abi_ManualEnum32(benchmark::State& s) { run_abi(s, manual_enum()); }
void BM_Abi_Trivial(benchmark::State& s) { run_abi(s, trivial_item()); }
BENCHMARK(BM_Abi_NoLifetime);
BENCHMARK(BM_Abi_Covariant);
BENCHMARK(BM_Abi_Manual);
BENCHMARK(BM_Abi_ManualEnum32);
BENCHMARK(BM_Abi_Trivial);

// Lexing, which only the expander and the tests do (rustc hands tokens over).
void BM_Lex_Covariant(benchmark::State& state) {
  const std::string text = kCovariant;
  for (auto _ : state) {
    Arena arena;
    TokenStream tokens;
    SourceMap spans;
    LexError error;
    lex(text, arena, tokens, spans, error);
    benchmark::DoNotOptimize(tokens.trees.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Lex_Covariant);

// ---------------------------------------------------- growth with size --
// Each reports its fitted complexity; every one should come out O(N).

void run_scaling(benchmark::State& state, const std::string& source) {
  const Workload work(source);
  run_derive(state, work);
  state.SetComplexityN(state.range(0));
}

void BM_Scale_ManualFields(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  run_scaling(state, "#[tether(prove_covariance_manually)] struct S<'a, T> { " +
                         list(n, [](size_t i) { return "f" + std::to_string(i) + ": HashMap<&'a str, Vec<T>>"; }) + "}");
}
void BM_Scale_CovariantFields(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  run_scaling(state, "struct S<'a> { " + list(n, [](size_t i) { return "f" + std::to_string(i) + ": &'a str"; }) + "}");
}
void BM_Scale_ManualVariants(benchmark::State& state) {
  run_scaling(state, enum_item(static_cast<size_t>(state.range(0)), true));
}
void BM_Scale_TypeParams(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  run_scaling(state, "struct S<'a, " + list(n, [](size_t i) { return "T" + std::to_string(i) + ": Clone"; }) + ">(&'a u8);");
}
void BM_Scale_ManualTypeParams(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  run_scaling(state, "#[tether(prove_covariance_manually)] struct S<'a, " +
                         list(n, [](size_t i) { return "T" + std::to_string(i); }) + ">(" +
                         list(n, [](size_t i) { return "Vec<&'a T" + std::to_string(i) + ">"; }) + ");");
}
void BM_Scale_NestingDepth(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  run_scaling(state, "#[tether(prove_covariance_manually)] struct S<'a, T>(" + repeat("Vec<", n) + "&'a T" +
                         repeat(">", n) + ");");
}
void BM_Scale_NameLength(benchmark::State& state) {
  const std::string name(static_cast<size_t>(state.range(0)), 'a');
  run_scaling(state, "#[tether(prove_covariance_manually)] struct " + name + "<'a> { " + name + ": &'a u8 }");
}
// A flat chain in an array length, which the manual form reads and rewrites twice.
void BM_Scale_ChainLength(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  run_scaling(state, "#[tether(prove_covariance_manually)] struct S<'a, T>([&'a T; 1" + repeat(" + x.f()[0]", n) + "]);");
}
BENCHMARK(BM_Scale_ManualFields)->RangeMultiplier(4)->Range(64, 65536)->Complexity();
BENCHMARK(BM_Scale_ChainLength)->RangeMultiplier(4)->Range(64, 65536)->Complexity();
BENCHMARK(BM_Scale_CovariantFields)->RangeMultiplier(4)->Range(64, 65536)->Complexity();
BENCHMARK(BM_Scale_ManualVariants)->RangeMultiplier(4)->Range(64, 65536)->Complexity();
BENCHMARK(BM_Scale_TypeParams)->RangeMultiplier(4)->Range(16, 16384)->Complexity();
BENCHMARK(BM_Scale_ManualTypeParams)->RangeMultiplier(4)->Range(16, 16384)->Complexity();
BENCHMARK(BM_Scale_NestingDepth)->RangeMultiplier(2)->Range(8, 128)->Arg(250)->Complexity();
BENCHMARK(BM_Scale_NameLength)->RangeMultiplier(8)->Range(64, 1 << 20)->Complexity();

// Lexing a long input: lexer time per byte must not grow.
void BM_Scale_LexFields(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  const std::string text =
      "struct S<'a> { " + list(n, [](size_t i) { return "/// doc\n f" + std::to_string(i) + ": &'a str"; }) + "}";
  for (auto _ : state) {
    Arena arena;
    TokenStream tokens;
    SourceMap spans;
    LexError error;
    lex(text, arena, tokens, spans, error);
    benchmark::DoNotOptimize(tokens.trees.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Scale_LexFields)->RangeMultiplier(4)->Range(64, 65536)->Complexity();

}  // namespace

// glibc hands freed memory back to the system once more than 128 KB is free
// at the top of the heap, so an expansion whose peak passes that pays for
// fresh pages on every call; rustc's allocator keeps its memory. The
// benchmark keeps it too, unless TETHER_BENCH_TRIM is set.
int main(int argc, char** argv) {
#ifdef __GLIBC__
  if (std::getenv("TETHER_BENCH_TRIM") == nullptr) {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 25);
  }
#endif
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
