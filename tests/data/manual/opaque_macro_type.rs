#[tether(prove_covariance_manually)]
enum Shown<'x> {
    Plain(&'x u8, [u8; N::<<T as Tr>::X>]),
    Hidden { first: u8, cell: Vec<ty!(Cell<&'x dyn Display>)>, other: <Self as Plain>::Assoc },
}
