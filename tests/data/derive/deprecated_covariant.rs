struct Old<'x> {
    #[deprecated]
    text: &'x str,
}
