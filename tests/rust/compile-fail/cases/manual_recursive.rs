// error 6:10: overflow evaluating the requirement `Manual<'static, T>: Tetherable<'_>`
use tether_derive::Tetherable;

// The manual form bounds each field's type, so a generic type that holds
// itself asks for its own impl to prove its own impl...
#[derive(Tetherable)]
#[tether(prove_covariance_manually)]
struct Manual<'x, T> {
    value: &'x T,
    children: Vec<Manual<'x, T>>,
}

// ...which the default form does not need.
#[derive(Tetherable)]
struct Covariant<'x, T> {
    value: &'x T,
    children: Vec<Covariant<'x, T>>,
}
