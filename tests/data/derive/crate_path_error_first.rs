#[tether(crate = tth)]
#[tether(prove_covariance_manually, crate = other)]
struct Pair<'x, 'y>(&'x str, &'y str);
