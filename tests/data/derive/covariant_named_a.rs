#[derive(Tetherable)]
pub struct Named<'a, T: 'a + for<'a0> Fn(&'a0 &'a str), U>
where
    for<'c> &'a T: Fn(&'c &'a str),
    U: Into<Box<Display + 'a>> + Copy,
{
    r: &'a T,
    u: U,
}
