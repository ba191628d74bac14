/// "quoted" and 'apostrophes',	a tab, non-ASCII: é ü 字 🦀, a \ backslash
/** Block doc: "q" 'a'
	tab-indented line
 * é
 */
#[doc = "explicit \"attr\""]
/// combining: é, nbsp: [ ], zero width: [​], bidi: [‮], del: [], nul-like: [\0]
/**/
/***/
/// control: [] []
/** nested /* inner /* deeper */ */ end */
/*** three stars: ordinary */
//// four slashes: ordinary
/***/ /** a */ /** */ /**b*/
pub struct Documented {
    /// trailing space 
    pub a: u8,
    /**/ b: u8, // `/**/` is an ordinary comment
    /*** three stars: ordinary */ c: u8,
    //// four slashes: ordinary
    /**single-line block doc*/ d: u8,
    ///
    e: u8,
    //! inner line doc
    /*! inner block doc */
    f: u8, /// after a field
}
