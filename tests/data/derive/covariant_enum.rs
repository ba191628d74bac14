enum Token<'src> {
    Word(&'src str),
    End,
}
