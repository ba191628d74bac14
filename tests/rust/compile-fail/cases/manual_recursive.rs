use tether_derive::Tetherable;

// The manual form bounds each field's type, so a generic type that holds
// itself needs its own impl to prove its own impl; the default form does
// not.
#[derive(Tetherable)] //~ ERROR E0275
#[cfg_attr(feature = "fault", tether(prove_covariance_manually))]
struct Tree<'x, T> {
    value: &'x T,
    children: Vec<Tree<'x, T>>,
}
