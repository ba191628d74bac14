#[derive(Tetherable)]
pub struct Split<'x, T: 'x + Clone + From<&'x str>, U: ?Sized + 'x + for<'b> PartialEq<&'b &'x str>, const N: usize>
where
    T: Default + Into<&'x str>,
    &'x T: Debug + for<'b> PartialEq<&'b str>,
    for<'b> &'b T: Clone,
    for<'b> T: PartialEq<&'b &'x str>,
    'x: 'x,
    Self: Send,
    T: for<> Tr<'x> + Copy + for<'a> Fn(&'a &'x str),
    [u8; { 'x: loop { break 'x 1 } }]: Sized,
{
    r: &'x [T; N],
    data: U,
}
