// Lifetimes and labels against character literals.
#[tether(
    'a, 'static, '_, 'outer: loop {}, 'r#a, 'é, 'a_b1,
    'a', '\n', '\'', '"', '\\', ' ', '\t', '\u{1F980}', 'é', '字', 'a'b,
    b'a', b'\'', &'a, <'a>, ('a), ['a], {'a}, 'a:'b, 'a+'b, 'x'y 'z,
    'a''b', '\r'
)]
struct Lifetimes<'a, 'b: 'a>(&'a &'b u8);
