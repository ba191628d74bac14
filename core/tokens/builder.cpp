#include "tokens/builder.h"

namespace tether {

void TokenBuilder::ident(tether::StringView text, Span span) { out_.push(TokenTree::ident(text, span)); }

void TokenBuilder::lifetime(tether::StringView text) {
  out_.push(TokenTree::punctuation('\'', Spacing::Joint, Span::call_site()));
  out_.push(TokenTree::ident(text.substr(1), Span::call_site()));
}

void TokenBuilder::punct(char ch) { out_.push(TokenTree::punctuation(ch, Spacing::Alone, Span::call_site())); }

void TokenBuilder::op(tether::StringView two_chars) {
  out_.push(TokenTree::punctuation(two_chars[0], Spacing::Joint, Span::call_site()));
  out_.push(TokenTree::punctuation(two_chars[1], Spacing::Alone, Span::call_site()));
}

void TokenBuilder::replay(const quoting::Program& program, const Piece* pieces) {
  using Kind = quoting::Op::Kind;
  // Holds what `open_group_call_site` returned for each group still open, innermost last. The
  // template compiler rejects deeper nesting, so the array cannot overflow.
  uint32_t open[quoting::kMaxOpenGroups];
  uint32_t depth = 0;
  const TokenTree* trees = program.trees;
  for (const quoting::Op* op = program.ops; op != program.ops + program.op_count; ++op) {
    switch (op->kind) {
      case Kind::Run:
        // Runs share one tree array: runs of 3 and 2 take trees 0 to 2, then 3 and 4.
        out_.append({trees, op->arg});
        trees += op->arg;
        break;
      case Kind::Open: open[depth++] = out_.open_group_call_site(op->delimiter); break;
      case Kind::Close: out_.close_group(open[--depth]); break;
      case Kind::Piece: append(pieces[op->arg]); break;
    }
  }
}

}  // namespace tether
