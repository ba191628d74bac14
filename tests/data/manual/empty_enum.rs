#[tether(prove_covariance_manually)]
enum Never<'x> {}
