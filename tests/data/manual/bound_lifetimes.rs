#[tether(prove_covariance_manually)]
struct Handlers<'x, T> {
    callback: for<'b> fn(&'b T, &'x u8) -> &'b u8,
    elided: fn(&u8) -> &'_ u8,
    labelled: [&'x u8; { 'l: { break 'l 2 } }],
    sized: [&'x u8; core::mem::size_of::<&'static str>()],
}
