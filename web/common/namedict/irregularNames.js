// First names whose everyday forms change the name's consonants or start
// elsewhere in it (Александр: Саша, Шура, Саня; Сергей: Серёжа, Серёга):
// the roots of those forms, folded. The matcher's rules make every other
// everyday form from the name itself (web/common/privacy/everydayForms.js).
const IRREGULAR = `
александр саш шур сан алекс
александра саш шур сан
алексей алеш леш лех
владимир вов волод
евгений жен
евгения жен
мария маш мар мань
михаил миш
сергей сереж серег
павел паш павлик
григорий гриш
наталья наташ нат
наталия наташ нат
татьяна тан тат
дмитрий дим мит
иннокентий кеш
георгий гош жор
яков яш
иосиф ос
вячеслав слав вяч
ярослав слав яр
ярослава слав яр
станислав стас слав
святослав свят слав
владислав влад слав
ростислав рост слав
мирослава мир слав
леонид лен лень
андрей андрюш
олег олеж
антон тош антош
илья ил илюш
анна ан нют нюр анют
софья сон соф
софия сон соф
дарья даш
ксения ксюш ксюх
маргарита рит марго
евдокия дун дус
иван ван вань
елена лен ален
екатерина кат катюш
анастасия наст ас
лилия лил
юлия юл
ольга ол
ирина ир
виктор вит
виктория вик тор
валерия лер
валерий лер
`;

let irregular = null;
export function irregularRoots(name) {
  if (!irregular) {
    irregular = new Map();
    for (const line of IRREGULAR.split('\n')) {
      const [full, ...roots] = line.trim().split(/\s+/);
      if (full) irregular.set(full, roots);
    }
  }
  return irregular.get(name) ?? [];
}
