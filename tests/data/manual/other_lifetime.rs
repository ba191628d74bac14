#[tether(prove_covariance_manually)]
struct Holder<'long, T>(&'long T, Vec<T>, u8);
