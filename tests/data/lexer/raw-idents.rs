pub enum r#enum<'r#a, r#T> {
    r#type(&'r#a r#u8, r#T),
    r#match { r#fn: r#u8, r#async: u8, r#dyn: r#Box<r#dyn>, r#true: bool, r#union: () },
    r#é,
}
