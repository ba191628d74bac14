#[tether(prove_covariance_manually)]
struct Drawing<'x> {
    shape: &'x (Shape + Sync + 'static),
    boxed: Box<dyn Shape + 'x>,
}
