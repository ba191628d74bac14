#[repr(C, packed(2))]
#[tether(prove_covariance_manually)]
struct Header<'x, T> {
    tag: u8,
    name: &'x str,
    values: Vec<T>,
}
