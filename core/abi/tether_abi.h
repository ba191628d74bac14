/* The C ABI between the Rust proc-macro bridge and the C++ core.
 * One call expands one derive: token trees in, token trees out, both as flat
 * arrays in preorder (a group is followed by its descendants and records how
 * many there are). Texts are byte ranges of a separate UTF-8 buffer, each
 * starting and ending on a character boundary; an identifier's text is an
 * identifier (without `r#`; a raw one is flagged). Nothing thrown in the
 * core crosses this boundary; failures, a buffer that breaks any of these
 * rules among them, come back as a status with a message. */
#ifndef TETHER_ABI_H
#define TETHER_ABI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TETHER_ABI_VERSION 1u

enum tether_kind { TETHER_IDENT = 0, TETHER_PUNCT = 1, TETHER_LITERAL = 2, TETHER_GROUP = 3 };
enum tether_delimiter { TETHER_PAREN = 0, TETHER_BRACKET = 1, TETHER_BRACE = 2, TETHER_NONE = 3 };

/* flags: IDENT raw; PUNCT joint; LITERAL (output only) new string from text */
#define TETHER_FLAG_RAW 1u
#define TETHER_FLAG_JOINT 1u
#define TETHER_FLAG_NEW_STRING 1u

/* A span is 0 for the call site, N for the input span with handle N, or
 * N | TETHER_SPAN_LOCATED_AT for "resolved at the call site, located at N".
 * Input handles are chosen by the caller and are never 0; the output names
 * no handle that the input did not carry. */
#define TETHER_SPAN_LOCATED_AT 0x80000000u

/* `source` of every output token that is not a literal copied from the input. */
#define TETHER_NO_SOURCE 0xFFFFFFFFu

typedef struct tether_token {
  uint8_t kind;        /* enum tether_kind */
  uint8_t flags;
  uint8_t delimiter;   /* GROUP: enum tether_delimiter */
  uint8_t punct;       /* PUNCT: the ASCII character */
  uint32_t text_offset;/* IDENT, LITERAL: bytes into the text buffer */
  uint32_t text_len;
  uint32_t span;       /* GROUP: the whole group */
  uint32_t open_span;  /* GROUP only */
  uint32_t close_span; /* GROUP only */
  uint32_t descendants;/* GROUP: number of trees inside, at any depth */
  uint32_t source;     /* output LITERAL copied from the input: index of that input token */
} tether_token;

typedef struct tether_input {
  uint32_t version;    /* TETHER_ABI_VERSION */
  const tether_token* tokens;
  size_t token_count;
  const char* text;
  size_t text_len;
} tether_input;

enum tether_status { TETHER_OK = 0, TETHER_INTERNAL_ERROR = 1, TETHER_VERSION_MISMATCH = 2 };

/* On TETHER_OK the tokens are the derive's output: the impl, or for an item
 * that the derive refuses the compile-error tokens that report it.
 * Otherwise there are no tokens and text holds a message describing the
 * failure: TETHER_INTERNAL_ERROR for an input buffer that breaks the rules
 * above, a fault in the derive itself or an output it cannot hand over,
 * TETHER_VERSION_MISMATCH for a caller of another version. The core ends
 * the process only when it runs out of memory. */
typedef struct tether_output {
  uint32_t status;
  tether_token* tokens;
  size_t token_count;
  char* text;
  size_t text_len;
} tether_output;

/* Expands #[derive(Tetherable)] on the item given by `input`. The output must
 * be released with tether_output_free. */
void tether_expand(const tether_input* input, tether_output* output);
void tether_output_free(tether_output* output);

#ifdef __cplusplus
}
#endif

#endif
