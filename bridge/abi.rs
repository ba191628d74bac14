//! The C ABI of the core, as declared in `core/abi/tether_abi.h`.

use std::os::raw::c_char;

pub(crate) const VERSION: u32 = 1;

pub(crate) const IDENT: u8 = 0;
pub(crate) const PUNCT: u8 = 1;
pub(crate) const LITERAL: u8 = 2;
pub(crate) const GROUP: u8 = 3;

pub(crate) const PAREN: u8 = 0;
pub(crate) const BRACKET: u8 = 1;
pub(crate) const BRACE: u8 = 2;
pub(crate) const NONE: u8 = 3;

pub(crate) const FLAG_RAW: u8 = 1;
pub(crate) const FLAG_JOINT: u8 = 1;
pub(crate) const FLAG_NEW_STRING: u8 = 1;

pub(crate) const SPAN_LOCATED_AT: u32 = 0x8000_0000;
pub(crate) const NO_SOURCE: u32 = u32::MAX;

pub(crate) const STATUS_OK: u32 = 0;

#[repr(C)]
pub(crate) struct Token {
    pub(crate) kind: u8,
    pub(crate) flags: u8,
    pub(crate) delimiter: u8,
    pub(crate) punct: u8,
    pub(crate) text_offset: u32,
    pub(crate) text_len: u32,
    pub(crate) span: u32,
    pub(crate) open_span: u32,
    pub(crate) close_span: u32,
    pub(crate) descendants: u32,
    pub(crate) source: u32,
}

#[repr(C)]
pub(crate) struct Input {
    pub(crate) version: u32,
    pub(crate) tokens: *const Token,
    pub(crate) token_count: usize,
    pub(crate) text: *const c_char,
    pub(crate) text_len: usize,
}

#[repr(C)]
pub(crate) struct Output {
    pub(crate) status: u32,
    pub(crate) tokens: *mut Token,
    pub(crate) token_count: usize,
    pub(crate) text: *mut c_char,
    pub(crate) text_len: usize,
}

/// The offset of a field in a constant (`offset_of!` is newer than the
/// crate's `rust-version`).
macro_rules! offset {
    ($ty:ty, $field:ident) => {{
        let value = std::mem::MaybeUninit::<$ty>::uninit();
        let base = value.as_ptr();
        // SAFETY: `addr_of!` takes the field's address without reading the
        // uninitialised value, and both pointers lie within `value`.
        unsafe {
            std::ptr::addr_of!((*base).$field)
                .cast::<u8>()
                .offset_from(base.cast::<u8>()) as usize
        }
    }};
}

// The layout of the C structs, in units of a pointer (size_t is as wide), as
// core/abi/abi.cpp asserts it; tests/cpp/abi_test.cpp checks that the two
// state the same layout.
const _: () = {
    use std::mem::{align_of, size_of};
    const P: usize = size_of::<*const u8>();
    assert!(size_of::<usize>() == P);
    assert!(size_of::<Token>() == 32 && align_of::<Token>() == 4);
    assert!(offset!(Token, kind) == 0 && offset!(Token, flags) == 1);
    assert!(offset!(Token, delimiter) == 2 && offset!(Token, punct) == 3);
    assert!(offset!(Token, text_offset) == 4 && offset!(Token, text_len) == 8);
    assert!(offset!(Token, span) == 12 && offset!(Token, open_span) == 16);
    assert!(offset!(Token, close_span) == 20 && offset!(Token, descendants) == 24);
    assert!(offset!(Token, source) == 28);
    assert!(size_of::<Input>() == 5 * P && align_of::<Input>() == P);
    assert!(offset!(Input, version) == 0 && offset!(Input, tokens) == P);
    assert!(offset!(Input, token_count) == 2 * P && offset!(Input, text) == 3 * P);
    assert!(offset!(Input, text_len) == 4 * P);
    assert!(size_of::<Output>() == 5 * P && align_of::<Output>() == P);
    assert!(offset!(Output, status) == 0 && offset!(Output, tokens) == P);
    assert!(offset!(Output, token_count) == 2 * P && offset!(Output, text) == 3 * P);
    assert!(offset!(Output, text_len) == 4 * P);
};

extern "C" {
    pub(crate) fn tether_expand(input: *const Input, output: *mut Output);
    pub(crate) fn tether_output_free(output: *mut Output);
}

/// The core's output, released when dropped.
pub(crate) struct Expansion(Output);

impl Expansion {
    pub(crate) fn run(tokens: &[Token], text: &str) -> Expansion {
        let input = Input {
            version: VERSION,
            tokens: tokens.as_ptr(),
            token_count: tokens.len(),
            text: text.as_ptr().cast(),
            text_len: text.len(),
        };
        let mut output = Output {
            status: STATUS_OK,
            tokens: std::ptr::null_mut(),
            token_count: 0,
            text: std::ptr::null_mut(),
            text_len: 0,
        };
        // SAFETY: `input` points at live arrays of the stated lengths for the
        // duration of the call; the core fills `output` and keeps nothing.
        unsafe { tether_expand(&input, &mut output) };
        Expansion(output)
    }

    pub(crate) fn status(&self) -> u32 {
        self.0.status
    }

    pub(crate) fn tokens(&self) -> &[Token] {
        if self.0.tokens.is_null() {
            return &[];
        }
        // SAFETY: the core returns `token_count` initialised tokens, alive until freed.
        unsafe { std::slice::from_raw_parts(self.0.tokens, self.0.token_count) }
    }

    pub(crate) fn text(&self) -> &[u8] {
        if self.0.text.is_null() {
            return &[];
        }
        // SAFETY: as for `tokens`.
        unsafe { std::slice::from_raw_parts(self.0.text.cast(), self.0.text_len) }
    }
}

impl Drop for Expansion {
    fn drop(&mut self) {
        // SAFETY: the output came from tether_expand and is freed once.
        unsafe { tether_output_free(&mut self.0) };
    }
}
