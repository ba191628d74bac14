#[tether(prove_covariance_manually)]
struct Callback<'x, F: Fn(&u8)> {
    f: F,
    arg: &'x u8,
}
