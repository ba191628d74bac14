#[tether(prove_covariance_manually)]
pub struct Parsed<'x> {
    name: &'x str,
    count: u32,
    parts: Vec<&'x str>,
    fixed: &'static str,
}
