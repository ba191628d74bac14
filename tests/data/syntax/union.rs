#[repr(C)]
pub union Bits<T: Copy>
where
    T: Clone,
{
    int: u32,
    pub float: f32,
    other: T,
}
