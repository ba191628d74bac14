#[tether(prove_covariance_manually)]
struct Holder<'x, T>(&'x T, Vec<T>, Option<(T::Assoc, ty!(u8))>);
