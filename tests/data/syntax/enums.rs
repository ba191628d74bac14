#[derive(Clone)]
pub enum Shapes<'a, T: 'a>
where
    T: Clone,
{
    Unit,
    /// Documented.
    #[attr]
    Tuple(u8, pub T),
    Named { x: &'a T, #[attr] pub(crate) y: u8 },
    Empty {},
    EmptyTuple(),
    Discriminant = 1,
    Expression = 1 << 4,
    WithFields(u8) = 3,
    r#Raw,
    Last(T,),
}
