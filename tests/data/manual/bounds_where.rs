#[tether(prove_covariance_manually)]
pub struct Manual<'x, T: 'x + Clone, F, const N: usize, U>
where
    F: for<'a> FnMut(&'a [T; N]) -> &'x str,
    U: ?Sized + Debug,
{
    r: &'x [T; N],
    pointer: Callback<for<'a> fn(&'a T) -> &'a str>,
    f: F,
    tail: U,
}
