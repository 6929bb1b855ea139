// First names that are also ordinary Russian words ("вера в себя", "мир и
// дружба", "любовь к чтению"), for the matcher's rule that such a word is a
// name only where it is written as one. The dictionary of names marks its
// own such forms (nameDictionary.js); these are the names it does not hold as
// names, and the list that stands in for it until it is loaded. Folded, every
// case form of the singular; a plain string split on first use.
const ORDINARY = `
вера веры вере веру верой верою
надежда надежды надежде надежду надеждой
любовь любви любовью
роман романа роману романом романе романы
лев льва льву львом льве
мир мира миру миром мире
слава славы славе славу славой
роза розы розе розу розой
лилия лилии лилию лилией
лука луки луке луку лукой
лада лады ладе ладу ладой
марк марка марку марком марке
август августа августу августом августе
марта марте марту мартой
злата злате злату златой
ада аду адом аде
дана даны дане дану даной
тема темы теме тему темой
мила милы миле милу милой
люба любы любе любу любой
поля поле полю полей
нина
весна весны весне весну весной
заря зари заре зарю зарей
алмаз алмаза алмазу алмазом алмазе
булат булата булату булатом булате
марс марса марсу марсом марсе
луна луны луне луну луной
ясна
света свете свету
жене левой кости костей гена гене гену маша машу варя вари валя вали соня сани саней дани кати
семена тая мишка мишки мишке мишку мишкой машин машина машину машины машиной машине корней
ислам ислама исламу исламом исламе
`;

let words = null;

export function isOrdinaryNameWord(folded) {
  words ??= new Set(ORDINARY.split(/\s+/).filter(Boolean));
  return words.has(folded);
}
