/// Documentation on the item.
/** A block doc comment. */
#[repr(C)]
#[path::to::attr(a, b = "c", [nested])]
#[name = "value"]
#[brackets[x y]]
#[braces{ 1 + 2 }]
#[unsafe(no_mangle)]
#[r#raw]
#[::leading::colon]
#[doc = concat!("a", "b")]
pub(crate) struct Visible<T>(
    pub u8,
    pub(crate) u16,
    pub(self) u32,
    pub(super) u64,
    pub(in crate::module) i8,
    pub (i16, i32),
    #[attr] #[other(x)] crate::Path,
    /// A documented field.
    pub(crate) T,
)
where
    T: Copy;
