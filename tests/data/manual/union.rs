#[tether(prove_covariance_manually)]
union Raw<'x> {
    a: &'x u8,
    b: u32,
}
