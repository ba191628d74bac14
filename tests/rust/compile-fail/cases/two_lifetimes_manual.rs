// error 6:11: derive(Tetherable) cannot have multiple lifetime parameters
use tether_derive::Tetherable;

#[derive(Tetherable)]
#[tether(prove_covariance_manually)]
enum Three<'x, 'y, T> {
    A(&'x T, &'y u8),
}
