enum r#Enum<r#T> {
    A(r#T),
    B,
}
