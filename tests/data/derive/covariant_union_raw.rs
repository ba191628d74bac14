union r#Raw<'x, r#type: Copy> {
    a: &'x r#type,
    b: u8,
}
