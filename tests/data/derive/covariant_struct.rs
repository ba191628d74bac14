#[derive(Debug)]
pub struct Parsed<'x, #[attr] T: 'x + Clone, U = u8, const N: usize> where T: Copy {
    name: &'x str,
    t: [T; N],
    u: U,
}
