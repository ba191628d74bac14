#[tether(prove_covariance_manually)]
struct Callback<'x, F: Fn(&'x u8)> {
    f: F,
}
