// Spacing: joint exactly before punctuation written right after it.
#[tether(
    ! # $ % & * + , - . / : ; < = > ? @ ^ | ~
    !#$%&*+,-./:;<=>?@^|~
    == != <= >= && || += -= *= /= %= ^= &= |= <<= >>= << >> -> => :: .. ... ..=
    =/**/= +//c
    - =-1 #! $x ~@^ <- ::< &&'a ==b'x' !=' ' =>'a, &"s", -1.5, !x, !(x), #[x], #![y]
    /=/ */* a */ =/*! inner */= =/** outer */= ;;
    a+b a + b a+ b a +b a.b a::b<c>::d
)]
struct Punct<T: ?Sized + 'static, const N: usize = { 1 << 2 }>(*const T, *mut [u8; N >> 1]) where T: Fn() -> u8;
