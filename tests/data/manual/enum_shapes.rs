/// Several variant shapes, one type parameter with a bound and one with a default.
#[tether(prove_covariance_manually)]
enum Shape<'x, T: Clone, U = u8>
where
    T: 'x,
{
    Unit,
    Tuple(T, &'x str, u8),
    Named { first: Option<&'x T>, second: U, third: &'static T },
    Braced {},
    Parens(),
}
