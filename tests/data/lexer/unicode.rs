// Non-ASCII identifiers and text; columns count characters. The file starts with a BOM.
#[tether("🦀 in a string", '字', "tab	here", x‎y)]
pub struct 日本<'é, Ä> {
	/* é */	a: &'é Ä, // tabs and a comment with é before `a`
    日本語: f32, ｆｕｌｌ: u8, ǅx: u8, _1: u8, _: u8, ℮: u8, x·y: u8, Ωmega: u8, ñ: u8,
    Aé: u8, ẹ́x: u8, 각: u8, r#Aé: u8,
}
