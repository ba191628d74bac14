use tether_derive::Tetherable;

#[derive(Tetherable)]
#[tether(prove_covariance_manually)]
union Either<'x> { //~ ERROR @1 derive(Tetherable) cannot prove covariance manually for a union
    reference: &'x u8,
    int: usize,
}
