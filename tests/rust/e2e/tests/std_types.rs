//! The runtime crate's impls for the standard types at run time, each on its
//! own and as the field of a derived item whose impl converts it through
//! that impl: every method re-types the value without copying or dropping it.

use std::any::TypeId;
use std::borrow::Cow;
use std::cell::{Cell, OnceCell, RefCell};
use std::cmp::Reverse;
use std::collections::hash_map::DefaultHasher;
use std::collections::{BTreeMap, BTreeSet, BinaryHeap, HashMap, HashSet, LinkedList, VecDeque};
use std::convert::Infallible;
use std::error::Error;
use std::ffi::{CString, OsString};
use std::fmt::Debug;
use std::hash::BuildHasherDefault;
use std::marker::PhantomData;
use std::mem::ManuallyDrop;
use std::net::{IpAddr, Ipv4Addr, Ipv6Addr, SocketAddr, SocketAddrV4, SocketAddrV6};
use std::num::{NonZeroU16, ParseFloatError, ParseIntError, Saturating, Wrapping};
use std::ops::{Bound, ControlFlow, Range, RangeInclusive};
use std::path::PathBuf;
use std::ptr;
use std::rc::Rc;
use std::str::Utf8Error;
use std::sync::atomic::{AtomicBool, AtomicI64, AtomicU8, AtomicUsize};
use std::sync::{Arc, Mutex, RwLock};
use std::task::Poll;
use std::time::Duration;

use tether::Tetherable;

thread_local! {
    static DROPS: Cell<usize> = const { Cell::new(0) };
}

fn drops() -> usize {
    DROPS.with(Cell::get)
}

/// A heap-free value that counts its drops, so that a value dropped twice
/// (or not at all) by a round trip shows in the count.
#[derive(Tetherable, Debug, Clone, PartialEq, Eq, PartialOrd, Ord, Hash)]
struct Tracked(u8);

impl Drop for Tracked {
    fn drop(&mut self) {
        DROPS.with(|count| count.set(count.get() + 1));
    }
}

/// Runs every method on a fresh value from `make`, which holds `tracked`
/// values of `Tracked`, and checks that each only re-types it.
fn check<T>(case: &str, make: impl Fn() -> T, tracked: usize)
where
    T: for<'a> Tetherable<'a> + Debug,
    for<'a> <T as Tetherable<'a>>::Output: Debug,
{
    let before = drops();
    let value = make();
    let text = format!("{value:?}");

    let view = value.transform();
    assert!(
        ptr::eq(
            view as *const _ as *const u8,
            &value as *const T as *const u8
        ),
        "{case}: transform must return the value itself"
    );
    assert_eq!(format!("{view:?}"), text, "{case}: transform");

    let owned = value.transform_owned();
    assert_eq!(format!("{owned:?}"), text, "{case}: transform_owned");
    // SAFETY: the value borrows only 'static data.
    let mut back = unsafe { <T as Tetherable<'_>>::make(owned) };
    assert_eq!(format!("{back:?}"), text, "{case}: make");
    assert_eq!(drops(), before, "{case}: the round trip must drop nothing");

    let seen = Rc::new(RefCell::new(None));
    let sink = Rc::clone(&seen);
    back.transform_mut(move |out| *sink.borrow_mut() = Some(format!("{out:?}")));
    assert_eq!(
        seen.borrow().as_deref(),
        Some(&*text),
        "{case}: transform_mut"
    );

    drop(back);
    assert_eq!(
        drops() - before,
        tracked,
        "{case}: each tracked value dropped once"
    );
}

/// One case per line: a name, a field type at the lifetime `'x`, a value of
/// it and how many `Tracked` values that holds. Each case is checked on its
/// own and as the field of an item in manual-covariance mode, whose
/// `transform_owned` converts the field through the type's impl.
macro_rules! table {
    ($($name:ident: $ty:ty = $value:expr, $tracked:expr;)+) => {
        #[test]
        fn std_types_through_derived_items() {
            $({
                #[derive(Tetherable, Debug)]
                #[tether(prove_covariance_manually)]
                struct Item<'x> {
                    field: $ty,
                    tag: &'x str,
                }
                let make = || Item { field: $value, tag: "tag" };
                check(concat!(stringify!($name), " in an item"), make, $tracked);
                check(stringify!($name), || make().field, $tracked);
            })+
        }
    };
}

fn tracked<const N: usize>() -> [Tracked; N] {
    std::array::from_fn(|i| Tracked(i as u8))
}

/// A range that has yielded its last item, which it records apart from its ends.
fn exhausted_range() -> RangeInclusive<u8> {
    let mut range = 1..=1;
    range.next();
    range
}

table! {
    unit: () = (), 0;
    integers: (u8, i64, u128, usize) = (1, -2, 3, 4), 0;
    floats_and_text: (f32, f64, char, bool) = (0.5, 1.5, 'c', true), 0;
    non_zero_and_duration: (NonZeroU16, Duration) = (NonZeroU16::new(7).unwrap(), Duration::from_millis(8)), 0;
    owned_text: (String, Box<str>, Rc<str>, Arc<str>) = ("s".into(), "b".into(), "r".into(), "a".into()), 0;
    os_types: (PathBuf, OsString, CString) = ("p".into(), "o".into(), CString::new("c").unwrap()), 0;
    ip_addresses: (IpAddr, Ipv4Addr, Ipv6Addr) = (Ipv6Addr::LOCALHOST.into(), Ipv4Addr::new(10, 0, 0, 1), Ipv6Addr::UNSPECIFIED), 0;
    socket_addresses: (SocketAddr, SocketAddrV4, SocketAddrV6) =
        (([127, 0, 0, 1], 80).into(), SocketAddrV4::new(Ipv4Addr::BROADCAST, 8), SocketAddrV6::new(Ipv6Addr::LOCALHOST, 9, 1, 2)), 0;
    reference: &'x str = "borrowed", 0;
    slice_reference: &'x [Tracked] = &[], 0;
    cow_borrowed: Cow<'x, str> = Cow::Borrowed("cow"), 0;
    cow_owned: Cow<'x, [u8]> = Cow::Owned(vec![1, 2]), 0;
    option: Option<(&'x str, Tracked)> = Some(("some", Tracked(1))), 1;
    result: Result<&'x str, Tracked> = Err(Tracked(1)), 1;
    phantom: PhantomData<&'x str> = PhantomData, 0;
    reverse: Reverse<(Tracked, &'x str)> = Reverse((Tracked(1), "r")), 1;
    manually_drop: ManuallyDrop<(Tracked, &'x str)> = ManuallyDrop::new((Tracked(1), "kept")), 0;
    wrapping: Wrapping<(Tracked, &'x str)> = Wrapping((Tracked(1), "w")), 1;
    saturating: Saturating<Option<&'x str>> = Saturating(Some("s")), 0;
    poll: Poll<(Tracked, &'x str)> = Poll::Ready((Tracked(1), "p")), 1;
    control_flow: ControlFlow<Tracked, &'x str> = ControlFlow::Break(Tracked(1)), 1;
    range: Range<(Tracked, &'x str)> = (Tracked(1), "a")..(Tracked(2), "b"), 2;
    range_inclusive: RangeInclusive<&'x str> = "a"..="b", 0;
    range_exhausted: RangeInclusive<u8> = exhausted_range(), 0;
    bound: Bound<(Tracked, &'x str)> = Bound::Excluded((Tracked(1), "e")), 1;
    boxed: Box<(Tracked, &'x str)> = Box::new((Tracked(1), "b")), 1;
    boxed_slice: Box<[(&'x str, Tracked)]> = vec![("a", Tracked(1)), ("b", Tracked(2))].into(), 2;
    rc: Rc<(Tracked, &'x str)> = Rc::new((Tracked(1), "rc")), 1;
    rc_slice: Rc<[Tracked]> = Rc::from(tracked::<3>()), 3;
    arc: Arc<Option<&'x str>> = Arc::new(Some("arc")), 0;
    arc_slice: Arc<[(Tracked, &'x str)]> = Arc::from([(Tracked(1), "x")]), 1;
    vec: Vec<(&'x str, Tracked)> = vec![("a", Tracked(1)), ("b", Tracked(2))], 2;
    vec_deque: VecDeque<Tracked> = VecDeque::from(tracked::<4>()), 4;
    linked_list: LinkedList<(Tracked, &'x str)> = LinkedList::from([(Tracked(1), "l")]), 1;
    binary_heap: BinaryHeap<(Tracked, &'x str)> = BinaryHeap::from([(Tracked(2), "b"), (Tracked(1), "a")]), 2;
    btree_set: BTreeSet<&'x str> = BTreeSet::from(["b", "a"]), 0;
    btree_map: BTreeMap<&'x str, Tracked> = BTreeMap::from([("a", Tracked(1)), ("b", Tracked(2))]), 2;
    hash_set: HashSet<Tracked> = HashSet::from(tracked::<3>()), 3;
    hash_map: HashMap<&'x str, Vec<Tracked>> = HashMap::from([("a", vec![Tracked(1)]), ("b", vec![])]), 1;
    hash_map_own_hasher: HashMap<&'x str, Tracked, BuildHasherDefault<DefaultHasher>> =
        [("a", Tracked(1))].into_iter().collect(), 1;
    array: [Tracked; 3] = tracked::<3>(), 3;
    array_of_references: [&'x str; 2] = ["a", "b"], 0;
    nested: Option<Vec<Box<(Cow<'x, str>, Tracked)>>> = Some(vec![Box::new((Cow::Borrowed("n"), Tracked(1)))]), 1;
    one_tuple: (Tracked,) = (Tracked(1),), 1;
    twelve_tuple: (u8, &'x str, Tracked, u8, u8, u8, u8, u8, u8, u8, Tracked, &'x str) =
        (0, "one", Tracked(2), 3, 4, 5, 6, 7, 8, 9, Tracked(10), "eleven"), 2;
    cells: (Cell<u8>, RefCell<Vec<Tracked>>, OnceCell<String>, &'x str) =
        (Cell::new(1), RefCell::new(vec![Tracked(1)]), OnceCell::from(String::from("once")), "c"), 1;
    locks: (Mutex<Tracked>, RwLock<Option<String>>, &'x str) = (Mutex::new(Tracked(1)), RwLock::new(None), "l"), 1;
    atomics: (AtomicBool, AtomicU8, AtomicI64, AtomicUsize, &'x str) =
        (AtomicBool::new(true), AtomicU8::new(2), AtomicI64::new(-3), AtomicUsize::new(4), "a"), 0;
    parse_errors: (ParseIntError, ParseFloatError, Utf8Error, &'x str) = parse_errors(), 0;
    never_failing: Result<&'x str, Infallible> = Ok("ok"), 0;
    type_id: (TypeId, &'x str) = (TypeId::of::<Tracked>(), "t"), 0;
    boxed_errors: (Box<dyn Error>, Box<dyn Error + Send>, Box<dyn Error + Send + Sync>, &'x str) =
        ("e".into(), Box::new(std::fmt::Error), "ss".into(), "b"), 0;
}

fn parse_errors<'x>() -> (ParseIntError, ParseFloatError, Utf8Error, &'x str) {
    let utf8 = String::from_utf8(vec![0xff]).unwrap_err().utf8_error();
    (
        "x".parse::<u8>().unwrap_err(),
        "y".parse::<f32>().unwrap_err(),
        utf8,
        "p",
    )
}

/// `Output` is the type at the caller's lifetime: a converted value takes
/// borrows of locals, and a generic manual item's bounds hold for the std
/// containers of its parameter.
#[test]
fn outputs_take_the_callers_lifetime() {
    #[derive(Tetherable, Debug, PartialEq)]
    #[tether(prove_covariance_manually)]
    struct Index<'x, T> {
        by_name: HashMap<&'x str, T>,
        order: Vec<Option<&'x T>>,
    }

    let local = String::from("local");
    let mut index = Index {
        by_name: HashMap::new(),
        order: vec![None],
    }
    .transform_owned();
    index.by_name.insert(&local, Tracked(1));
    let value = Tracked(2);
    index.order.push(Some(&value));
    assert_eq!(index.by_name[&*local], Tracked(1));
    assert_eq!(index.order, [None, Some(&Tracked(2))]);
}
