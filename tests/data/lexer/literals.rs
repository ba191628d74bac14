// Every literal form, kept as written.
#[tether(
    "str", "esc\n\t\"\\\u{e9}\0\'", r"raw", r#"raw "hash""#, r###"a"##b"###, "é", "",
    "suffix"sfx, "multi
line", "continued \
        here", "\x7f\u{10FFFF}\u{1_F9_80}",
    b"bytes\x7f\xff\0", br"raw bytes", br##"x"##, b'b', b'\\', b'\x80', b'\'', b'"',
    c"c str\u{e9}\xff", cr"raw c", cr#"c"#, c"",
    'c', '\'', '\u{1F980}', 'é', '"', '\0', '\x41', 'x'sfx,
    1, 1u8, 0x1F_u64, 0o17, 0b1010_i8, 1_000, -1, 0, 00, 0_0, 1i128, 0xffu8, 0x_1, 0xABCDEF,
    1., 1.5, 1e3, 1E3, 1e3f32, 2.5E-3_f64, 1f64, 1.0e+10, 1_.5, 0.1e5, 1e+5, 1e-5, 1.0f32, 1_f32,
    x.0.1, t.0 .1, 1.0.0, 1.0.0.0, 1.max(2), 1..2, 1...2, 1..=2, 1.e3, 0x1.foo, 1._x, 1.0e3.5,
    0b1_0u8 0o7_7usize 1x 1e3x 0.5_
)]
pub enum Literals {
    A = 1,
    B = b'c' as isize,
}
