use tether_derive::Tetherable;

#[derive(Tetherable)]
#[tether(prove_covariance_manually)]
enum Three<'x, 'y, T> { //~ ERROR @11 derive(Tetherable) cannot have multiple lifetime parameters
    A(&'x T, &'y u8),
}
