#[derive(Tetherable)]
pub struct Callbacks<F: for<'a> Fn(&'a str) -> &'a str + Clone, const N: usize, G = u8>
where
    G: for<'a, 'a0> FnMut(&'a u8, &'a0 u8),
    Self: Sized,
    [G; N]: Clone,
{
    f: F,
    g: [G; N],
}
