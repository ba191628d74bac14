#[tether(prove_covariance_manually)]
struct Pair<'x, T> {
    left: T,
    right: T,
    tag: &'x str,
}
