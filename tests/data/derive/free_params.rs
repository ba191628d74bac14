#[tether(prove_covariance_manually)]
pub struct Settings<#[cfg(feature = "x")] T: Clone + Send + = u8, const N: usize, U: ?Sized + 'static, V:>
where
    T: Copy,
    for<'x> V: Fn(&'x u8),
{
    t: [T; N],
    u: Box<U>,
    v: V,
}
