// error 6:1: derive(Tetherable) cannot prove covariance manually for a union
use tether_derive::Tetherable;

#[derive(Tetherable)]
#[tether(prove_covariance_manually)]
union Either<'x> {
    reference: &'x u8,
    int: usize,
}
