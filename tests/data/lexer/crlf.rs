/// line doc
/** block doc
   second line
 */
#[tether("multi
line", r#"raw
multi"#, b"x\
    y", /* c
 */ x)]
struct Crlf {
    /// field
    f: u8,
    /*! inner
  doc */
    g: u8,
}
